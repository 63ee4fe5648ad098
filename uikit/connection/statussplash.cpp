/*
 * A fixed 502×271 frameless, always-on-top window with a blue-grey background and one centred,
 * auto-sizing rich-text label. ShowLines joins the given lines with <br> into that label, and Text
 * reads the label's HTML back. A click or Esc closes the window unless hold is set; every other
 * key goes on to TSplashForm.
 */
#include "uikit/connection/statussplash.h"

#include "uikit/colors.h"
#include "uikit/widgets/htmllabel.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace qn {

TStatusSplash::TStatusSplash(QWidget* parent) : TSplashForm(parent)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setObjectName(QStringLiteral("TCustomSplash"));
    setFixedSize(502, 271);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0x92, 0xA3, 0xCB));
    setPalette(palette);

    m_label = new THtmlLabel(this);
    m_label->SetAutoSizing(true);
    m_label->SetAutoSizeType(TAutoSizeType::asBoth);
    m_label->SetFontColor(clBlack);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(11);
    m_label->setFont(font);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch();
    layout->addWidget(m_label, 0, Qt::AlignCenter);
    layout->addStretch();

    // Centres on the primary screen's available area, which leaves out task bars; with no primary
    // screen the window keeps its position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TStatusSplash::ShowLines(const QStringList& lines)
{
    m_label->SetHTMLText(lines.join(QStringLiteral("<br>")));
}

QString TStatusSplash::Text() const
{
    return m_label->HTMLText();
}

void TStatusSplash::mousePressEvent(QMouseEvent*)
{
    if (!hold)
        close();
}

void TStatusSplash::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && !hold)
        close();
    else
        TSplashForm::keyPressEvent(event);
}

} // namespace qn
