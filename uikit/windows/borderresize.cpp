/*
 * Lets a borderless form be resized from its edges. An application-wide event filter hit-tests
 * each of the form's mouse events against its border bands, sets the matching resize cursor while
 * no button is held, and starts a resize on a left press. The resize first asks the window system
 * to take over; if it refuses, TWindowResize keeps the press point and starting geometry and
 * recomputes the geometry from each later move until the release. While it follows a resize, the
 * filter swallows every mouse move, press and release of the form.
 */
#include "uikit/windows/borderresize.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSizeGrip>
#include <QSplitterHandle>
#include <QTabBar>
#include <QWidget>
#include <QWindow>

namespace qn {

// Bands are 15 pixels on the left, 13 on top, 10 on the right and 8 at the bottom. Example: in a
// 200x100 form, (195, 95) is right (195 >= 190) and bottom (95 >= 92), flags 8|4 = 12.
int BorderHitTest(const QSize& formSize, const QPoint& point)
{
    const int innerLeft = 15;
    const int innerTop = 13;
    const int innerRight = formSize.width() - 10;
    const int innerBottom = formSize.height() - 8;
    int flags = 0;
    if (point.x() < innerLeft)
        flags |= kBorderLeft;
    else if (point.x() >= innerRight)
        flags |= kBorderRight;
    if (point.y() < innerTop)
        flags |= kBorderTop;
    else if (point.y() >= innerBottom)
        flags |= kBorderBottom;
    return flags;
}

Qt::CursorShape BorderCursor(int flags)
{
    // Corners are checked first, as exact pairs; top-left and bottom-right share one diagonal
    // cursor.
    if (flags == (kBorderTop | kBorderLeft) || flags == (kBorderBottom | kBorderRight))
        return Qt::SizeFDiagCursor;
    if (flags == (kBorderTop | kBorderRight) || flags == (kBorderBottom | kBorderLeft))
        return Qt::SizeBDiagCursor;
    // Any flags left at this point are a single edge.
    if (flags & (kBorderLeft | kBorderRight))
        return Qt::SizeHorCursor;
    if (flags & (kBorderTop | kBorderBottom))
        return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

Qt::Edges BorderEdges(int flags)
{
    Qt::Edges edges;
    if (flags & kBorderLeft)
        edges |= Qt::LeftEdge;
    if (flags & kBorderRight)
        edges |= Qt::RightEdge;
    if (flags & kBorderTop)
        edges |= Qt::TopEdge;
    if (flags & kBorderBottom)
        edges |= Qt::BottomEdge;
    return edges;
}

bool TWindowResize::Begin(QWidget* window, Qt::Edges edges, const QPoint& globalPress)
{
    m_window = nullptr;
    // When the window system accepts the resize it runs the drag; m_window stays null, so Active()
    // is false and later events pass through.
    if (QWindow* handle = window->windowHandle(); handle && handle->startSystemResize(edges))
        return true;
    // Fallback: keeps where the drag began and from what geometry, so each Move works from the
    // start rather than from the last step.
    m_window = window;
    m_edges = edges;
    m_press = globalPress;
    m_start = window->geometry();
    return false;
}

void TWindowResize::Move(const QPoint& globalPos)
{
    if (m_window)
        m_window->setGeometry(Resized(m_start, m_edges, globalPos - m_press, m_window->minimumSize().expandedTo({1, 1})));
}

QRect TWindowResize::Resized(const QRect& start, Qt::Edges edges, const QPoint& delta, const QSize& minimum)
{
    QRect rect = start;
    if (edges & Qt::LeftEdge)
        rect.setLeft(std::min(start.left() + delta.x(), start.right() + 1 - minimum.width()));
    if (edges & Qt::RightEdge)
        rect.setRight(std::max(start.right() + delta.x(), start.left() + minimum.width() - 1));
    if (edges & Qt::TopEdge)
        rect.setTop(std::min(start.top() + delta.y(), start.bottom() + 1 - minimum.height()));
    if (edges & Qt::BottomEdge)
        rect.setBottom(std::max(start.bottom() + delta.y(), start.top() + minimum.height() - 1));
    return rect;
}

bool TakesMousePress(const QWidget* widget, const QWidget* form)
{
    // Walks up from the widget to the form; the form itself, and a widget with no path to it,
    // count as not taking presses.
    for (const QWidget* w = widget; w != nullptr && w != form; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractSlider*>(w)
            || qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QLineEdit*>(w)
            || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
            || qobject_cast<const QTabBar*>(w) || qobject_cast<const QSizeGrip*>(w)
            || qobject_cast<const QSplitterHandle*>(w))
            return true;
        // A label takes presses only when its text can be clicked as a link or selected with the
        // mouse.
        if (const auto* label = qobject_cast<const QLabel*>(w);
            label && (label->textInteractionFlags() & (Qt::LinksAccessibleByMouse | Qt::TextSelectableByMouse)))
            return true;
    }
    return false;
}

TBorderResizer::TBorderResizer(QWidget* form)
    : QObject(form)
    , m_form(form)
{
    // Installed on the application, so a press on any child of the form reaches this filter before
    // the child.
    qApp->installEventFilter(this);
}

TBorderResizer::~TBorderResizer()
{
    qApp->removeEventFilter(this);
}

bool TBorderResizer::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only mouse events of widgets in this form count, and only while the form is the active
    // window.
    if (widget == nullptr || widget->window() != m_form || !m_form->isActiveWindow())
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint global = mouse->globalPosition().toPoint();
    if (m_resize.Active()) {
        if (type == QEvent::MouseMove)
            m_resize.Move(global);
        else if (type == QEvent::MouseButtonRelease)
            m_resize.End();
        // While a resize is followed, each mouse event of the form is swallowed, so no child
        // reacts to the drag.
        return true;
    }
    // Hit-tested in form coordinates, so a point over a child that lies in a band still counts as
    // an edge.
    const int flags = BorderHitTest(m_form->size(), m_form->mapFromGlobal(global));
    // The form's own area: the form and its plain panels and labels (a panel that moves the
    // window too). A control that takes presses keeps them; one that leaves a press to its
    // parents passes it on to the next call here.
    const bool formsOwn = !TakesMousePress(widget, m_form);
    // A move with no button only updates the cursor and passes on; only a cursor this filter set
    // is unset when the pointer leaves a band.
    if (type == QEvent::MouseMove && mouse->buttons() == Qt::NoButton) {
        if (flags != 0 && formsOwn) {
            m_form->setCursor(BorderCursor(flags));
            m_cursorSet = true;
        } else if (m_cursorSet) {
            m_form->unsetCursor();
            m_cursorSet = false;
        }
        return false;
    }
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && flags != 0 && formsOwn) {
        // The press is swallowed whether the window system took the resize or it is followed here.
        m_resize.Begin(m_form, BorderEdges(flags), global);
        return true;
    }
    return false;
}

} // namespace qn
