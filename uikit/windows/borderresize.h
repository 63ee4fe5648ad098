#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

class QWidget;

namespace qn {

// The edges of a borderless form that resize it: flags left 1, bottom 4, right 8, top 16 (a
// corner has two).
enum TBorderFlag : int { kBorderLeft = 1, kBorderBottom = 4, kBorderRight = 8, kBorderTop = 16 };

// The edge flags of a point in client coordinates, 0 for none: the inner part that does not
// resize runs from x 15 and y 13 to 10 pixels before the right and 8 before the bottom.
int BorderHitTest(const QSize& formSize, const QPoint& point);
// The resize cursor of the edge or corner.
Qt::CursorShape BorderCursor(int flags);
Qt::Edges BorderEdges(int flags);
// True when a left press on the widget (a child of the form) is the child's own: a button, a
// scroll bar, a list, a field. Such a press never resizes the form.
bool TakesMousePress(const QWidget* widget, const QWidget* form);

// Resizes a window from its edges or corner while the mouse is held: through the window
// system when it can, else by following the mouse itself (feed it the moves and the release).
class TWindowResize {
public:
    // True when the window system took the resize over.
    bool Begin(QWidget* window, Qt::Edges edges, const QPoint& globalPress);
    bool Active() const { return !m_window.isNull(); }
    void Move(const QPoint& globalPos);
    void End() { m_window = nullptr; }

    // The window rectangle after the mouse moved from the press point: the moved edges follow
    // it, kept at the minimum size.
    static QRect Resized(const QRect& start, Qt::Edges edges, const QPoint& delta, const QSize& minimum);

private:
    QPointer<QWidget> m_window;
    Qt::Edges m_edges;
    QPoint m_press;
    QRect m_start;
};

// Resizing a borderless form from its edges, while it is the active window: over an edge the
// cursor shows the edge's resize cursor, and a left press there resizes the form. Presses and
// the cursor that belong to a child control stay the control's.
class TBorderResizer : public QObject {
    Q_OBJECT
public:
    explicit TBorderResizer(QWidget* form);
    ~TBorderResizer() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_form;
    TWindowResize m_resize;
    bool m_cursorSet = false;
};

} // namespace qn
