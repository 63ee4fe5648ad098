#include "uikit/minihtml/htmlhintpopup.h"

#include "uikit/minihtml/minihtmlrenderer.h"

#include <QPainter>

namespace qn {

namespace {
constexpr int kPadding = 3;
constexpr int kMaxWidth = 600;
}

THtmlHintPopup::THtmlHintPopup(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput)
{
    // The hint opens under the mouse: the mouse stays on what it was over, which would
    // otherwise take the hint's opening as the mouse leaving it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("HtmlHint"));
}

void THtmlHintPopup::ShowText(const QString& html, const QPoint& globalTopLeft, const TImageList* images)
{
    THtmlDrawOptions options;
    options.images = images;
    ShowText(html, globalTopLeft, options);
}

void THtmlHintPopup::ShowText(const QString& html, const QPoint& globalTopLeft, const THtmlDrawOptions& options)
{
    m_text = html;
    m_options = options;
    m_options.measureOnly = false;
    m_options.hitTestOnly = false;
    m_options.mouse = {};
    const THtmlDrawResult size = MeasureHTMLText(font(), html, QRect(0, 0, kMaxWidth, 4000), m_options, this);
    resize(size.sizeX + 2 * kPadding + 2, size.sizeY + 2 * kPadding);
    move(globalTopLeft);
    show();
    update();
}

void THtmlHintPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ColorToQColor(clInfoBk));
    painter.setPen(ColorToQColor(clInfoText));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    DrawHTMLText(painter, m_text, rect().adjusted(kPadding, kPadding, -kPadding, -kPadding), m_options);
}

} // namespace qn
