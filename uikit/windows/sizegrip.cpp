/*
 * Draws and runs a resize corner laid over a target widget. SizeGripRect picks a 15-pixel square
 * in the target's bottom corner, and PaintSizeGrip draws dots or diagonal lines into it in colours
 * taken from the button palette and the target's background. TSizeGrip is a child of the target
 * that watches the target's resize, show and state-change events, moves itself back into the
 * corner each time and hides while the window is maximised. Its left-button press, and every later
 * move and release, go to a TWindowResize on the top-level window's bottom and right edges (left
 * edge when right-to-left).
 */
#include "uikit/windows/sizegrip.h"

#include "uikit/colors.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace qn {

namespace {

constexpr int kGripSize = 15;

// Paints a 3 x 3 raised dot: shadow on the top-left three pixels, middle in the centre, highlight
// on the bottom-right three. The corners (x + 2, y) and (x, y + 2) are left as they were.
void Dot(QPainter& painter, int x, int y, const QColor& shadow, const QColor& middle, const QColor& highlight)
{
    painter.setPen(shadow);
    painter.drawPoint(x, y);
    painter.drawPoint(x + 1, y);
    painter.drawPoint(x, y + 1);
    painter.setPen(middle);
    painter.drawPoint(x + 1, y + 1);
    painter.setPen(highlight);
    painter.drawPoint(x + 2, y + 1);
    painter.drawPoint(x + 1, y + 2);
    painter.drawPoint(x + 2, y + 2);
}

} // namespace

QRect SizeGripRect(const QRect& target, bool rightToLeft)
{
    // A 300-wide target at x 0 gives left 285; right-to-left keeps the target's own left edge.
    const int left = rightToLeft ? target.left() : target.left() + target.width() - kGripSize;
    return {left, target.top() + target.height() - kGripSize, kGripSize, kGripSize};
}

void PaintSizeGrip(QPainter& painter, const QRect& grip, const QColor& targetColor, TSizeGripStyle style)
{
    const QColor highlight = ColorToQColor(clBtnHighlight);
    const QColor shadow = ColorToQColor(clBtnShadow);
    // Per-channel average with integer division, so odd sums round down.
    const QColor middle((targetColor.red() + shadow.red()) / 2, (targetColor.green() + shadow.green()) / 2,
        (targetColor.blue() + shadow.blue()) / 2);
    // Right and bottom as the drawing counts them: one past the last pixel.
    const int r = grip.left() + grip.width();
    const int b = grip.top() + grip.height();
    painter.save();
    // With antialiasing off each drawPoint fills exactly one pixel; save and restore give the
    // caller back its pen and hints.
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (style == TSizeGripStyle::XP) {
        // Top-left corners of the six dots, three in the bottom row, two above and one on top. The
        // nearest dot covers r - 4 to r - 2, so the last column and row stay in the background
        // colour.
        const QPoint dots[] = {{r - 4, b - 12}, {r - 8, b - 8}, {r - 4, b - 8}, {r - 12, b - 4}, {r - 8, b - 4}, {r - 4, b - 4}};
        for (const QPoint& dot : dots)
            Dot(painter, dot.x(), dot.y(), shadow, middle, highlight);
    } else {
        // Each colour is drawn as three lines, shift 0, 4 and 8 pixels further from the corner,
        // each line d + shift pixels long.
        const std::pair<QColor, int> lines[] = {{shadow, 2}, {middle, 3}, {highlight, 4}};
        for (const auto& [color, d] : lines) {
            painter.setPen(color);
            // Each line runs from its first point up to, not including, its last.
            for (int shift : {0, 4, 8}) {
                // Every point of a line lies on the diagonal x + y = r + b - 1 - d - shift. In a
                // grip with r = b = 15 the shadow line of shift 0 is (13, 14) and (14, 13), and
                // (14, 14) is never drawn.
                for (int step = 0; step < d + shift; ++step)
                    painter.drawPoint(r - d - shift + step, b - 1 - step);
            }
        }
    }
    painter.restore();
}

TSizeGrip::TSizeGrip(QWidget* target, TSizeGripStyle style)
    : QWidget(target)
    , m_target(target)
    , m_style(style)
{
    setObjectName(QStringLiteral("SizeGrip"));
    // The diagonal matches the corner: bottom-right resizes along the falling diagonal,
    // bottom-left along the rising one.
    setCursor(isRightToLeft() ? Qt::SizeBDiagCursor : Qt::SizeFDiagCursor);
    target->installEventFilter(this);
    // Places the grip at once, before the target sends any resize or show event.
    Follow();
}

void TSizeGrip::SetStyle(TSizeGripStyle style)
{
    m_style = style;
    update();
}

void TSizeGrip::Follow()
{
    setGeometry(SizeGripRect(m_target->rect(), m_target->isRightToLeft()));
    // Shown again as soon as the window leaves the maximised state.
    setVisible(!m_target->window()->isMaximized());
    // Puts the grip above every sibling that exists at the time, so each Follow lifts it over
    // children added since.
    raise();
}

bool TSizeGrip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_target
        && (event->type() == QEvent::Resize || event->type() == QEvent::WindowStateChange || event->type() == QEvent::Show))
        Follow();
    // Never consumes the event; the target still handles it as usual.
    return QWidget::eventFilter(watched, event);
}

void TSizeGrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Filling with the target's background makes the grip blend in and matches the colour used for
    // the middle shade.
    const QColor targetColor = m_target->palette().color(m_target->backgroundRole());
    painter.fillRect(rect(), targetColor);
    PaintSizeGrip(painter, rect(), targetColor, m_style);
}

void TSizeGrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Qt::Edges edges = Qt::BottomEdge | (isRightToLeft() ? Qt::LeftEdge : Qt::RightEdge);
    // The resize works on the top-level window and in global coordinates. Every release calls End,
    // whichever button was let go.
    m_resize.Begin(window(), edges, event->globalPosition().toPoint());
}

void TSizeGrip::mouseMoveEvent(QMouseEvent* event)
{
    m_resize.Move(event->globalPosition().toPoint());
}

void TSizeGrip::mouseReleaseEvent(QMouseEvent*)
{
    m_resize.End();
}

} // namespace qn
