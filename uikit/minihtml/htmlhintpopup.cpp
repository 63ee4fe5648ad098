#include "uikit/minihtml/htmlhintpopup.h"

#include "uikit/minihtml/minihtmlrenderer.h"
#include "uikit/screens/monitorplacement.h"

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
    ShowText(html, globalTopLeft, options, ReadMonitorLayout());
}

void THtmlHintPopup::ShowText(const QString& html, const QPoint& globalTopLeft, const THtmlDrawOptions& options,
    const TMonitorLayout& layout)
{
    m_text = html;
    m_options = options;
    m_options.measureOnly = false;
    m_options.hitTestOnly = false;
    m_options.mouse = {};
    const int monitor = MonitorAtPoint(layout, globalTopLeft);
    int maxWidth = kMaxWidth;
    if (monitor >= 0)
        maxWidth = qMin(maxWidth, layout[monitor].workArea.width() - 2 * kPadding);
    // A line wider than a hint may be is wrapped, so that the hint shows all of it.
    THtmlDrawResult size = MeasureHTMLText(font(), html, QRect(0, 0, maxWidth, 4000), m_options, this);
    m_textWidth = size.sizeX + 2;
    if (m_textWidth > maxWidth && !m_options.wordWrap) {
        m_options.wordWrap = true;
        size = MeasureHTMLText(font(), html, QRect(0, 0, maxWidth, 4000), m_options, this);
        m_textWidth = qMax(maxWidth, size.sizeX + 2);
    }
    m_textHeight = size.sizeY;
    QRect place(globalTopLeft, QSize(m_textWidth + 2 * kPadding, m_textHeight + 2 * kPadding));
    if (monitor >= 0)
        place = PlaceRectOnMonitor(layout[monitor], place, false);
    resize(place.size());
    move(place.topLeft());
    show();
    update();
}

void THtmlHintPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ColorToQColor(clInfoBk));
    painter.setPen(ColorToQColor(clInfoText));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // The renderer leaves out a row that would pass the bottom of its bounds by the height of
    // the row before: the bounds reach below the hint, which is as high as the measured rows.
    DrawHTMLText(painter, m_text, QRect(kPadding, kPadding, m_textWidth, 2 * m_textHeight), m_options);
}

} // namespace qn
