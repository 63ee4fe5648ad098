#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>

class QWidget;

namespace qn {

// Moves a window while the left button is held on one of its handles (a title, empty
// margins): the window follows the mouse and, on release, is put back inside the work area
// of its monitor. Where the window system places windows itself (Wayland) it runs the move.
class TWindowDrag : public QObject {
    Q_OBJECT
public:
    explicit TWindowDrag(QWidget* window);

    void AddHandle(QWidget* handle);
    // Called at every press that starts a move.
    void SetOnPress(std::function<void()> pressed) { m_pressed = std::move(pressed); }
    bool Dragging() const { return m_dragging; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    std::function<void()> m_pressed;
    bool m_dragging = false;
    QPoint m_grabOffset;
};

} // namespace qn
