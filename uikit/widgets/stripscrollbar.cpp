#include "uikit/widgets/stripscrollbar.h"

#include <QEvent>
#include <QHoverEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionSlider>

#include <algorithm>

namespace qn {

TStripScrollBar::TStripScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent)
{
}

QStyle::SubControl TStripScrollBar::PartAt(const QPoint& point) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->hitTestComplexControl(QStyle::CC_ScrollBar, &option, point, this);
}

void TStripScrollBar::paintEvent(QPaintEvent* event)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    if (m_pressed != QStyle::SC_None) {
        option.activeSubControls = m_pressed;
        if (!m_pointerOutsidePressed)
            option.state |= QStyle::State_Sunken;
    } else {
        option.activeSubControls = m_hovered;
    }
    // The groove spans the bar: it is painted strip by strip, each into a picture of its own (a
    // style may set clips of its own, so a clip of ours would not hold, a picture's edges do).
    QStyleOptionSlider groove = option;
    groove.subControls = QStyle::SC_ScrollBarGroove;
    const qreal ratio = devicePixelRatio();
    const int lines = std::max(1, int(kStripLines / ratio));
    QImage strip(QSize(width(), lines) * ratio, QImage::Format_ARGB32_Premultiplied);
    strip.setDevicePixelRatio(ratio);
    QPainter target(this);
    const QRect dirty = event->rect();
    for (int top = dirty.top(); top <= dirty.bottom(); top += lines) {
        strip.fill(Qt::transparent);
        QPainter painter(&strip);
        painter.translate(0, -top);
        style()->drawComplexControl(QStyle::CC_ScrollBar, &groove, &painter, this);
        painter.end();
        target.drawImage(QPoint(0, top), strip);
    }
    // The arrows and the slider are small: painted once, over the groove as the style would.
    option.subControls = QStyle::SubControls(QStyle::SC_All) & ~QStyle::SubControls(QStyle::SC_ScrollBarGroove);
    style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &target, this);
}

bool TStripScrollBar::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        m_hovered = PartAt(static_cast<QHoverEvent*>(event)->position().toPoint());
        break;
    case QEvent::HoverLeave:
        m_hovered = QStyle::SC_None;
        break;
    default:
        break;
    }
    return QScrollBar::event(event);
}

void TStripScrollBar::mousePressEvent(QMouseEvent* event)
{
    // The presses QScrollBar answers: with a range, no other button held, the left button (or
    // the middle one where the style lets it set the position).
    const bool middleSets = style()->styleHint(QStyle::SH_ScrollBar_MiddleClickAbsolutePosition, nullptr, this);
    const bool taken = maximum() != minimum() && (event->buttons() & ~event->button()) == 0
                    && (event->button() == Qt::LeftButton || (middleSets && event->button() == Qt::MiddleButton));
    if (taken) {
        m_pressed = PartAt(event->position().toPoint());
        m_pointerOutsidePressed = false;
    }
    QScrollBar::mousePressEvent(event);
    // A press on the groove that sets the position holds the slider.
    if (taken && isSliderDown())
        m_pressed = QStyle::SC_ScrollBarSlider;
}

void TStripScrollBar::mouseMoveEvent(QMouseEvent* event)
{
    const bool middleSets = style()->styleHint(QStyle::SH_ScrollBar_MiddleClickAbsolutePosition, nullptr, this);
    const bool held = event->buttons().testFlag(Qt::LeftButton) || (middleSets && event->buttons().testFlag(Qt::MiddleButton));
    if (m_pressed != QStyle::SC_None && m_pressed != QStyle::SC_ScrollBarSlider && held) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect part = style()->subControlRect(QStyle::CC_ScrollBar, &option, m_pressed, this);
        m_pointerOutsidePressed = !part.contains(event->position().toPoint());
    }
    QScrollBar::mouseMoveEvent(event);
}

void TStripScrollBar::mouseReleaseEvent(QMouseEvent* event)
{
    if ((event->buttons() & ~event->button()) == 0)
        m_pressed = QStyle::SC_None;
    QScrollBar::mouseReleaseEvent(event);
}

void TStripScrollBar::hideEvent(QHideEvent* event)
{
    m_pressed = QStyle::SC_None;
    QScrollBar::hideEvent(event);
}

} // namespace qn
