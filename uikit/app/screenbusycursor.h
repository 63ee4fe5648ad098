#pragma once

#include "uikit/app/waitcursors.h"

#include <QObject>
#include <QTimer>

namespace qn {

// The GUI side of the busy cursor: while installed, BeginBusyCursor shows the animated busy
// cursor over the whole application and EndBusyCursor brings the default one back. There is
// no nesting (the first end restores the default), so this keeps at most one cursor of its
// own on Qt's override stack, whatever the count of begins. Calls from other threads are
// carried out on the GUI thread.
class TScreenBusyCursor : public QObject {
    Q_OBJECT
public:
    explicit TScreenBusyCursor(const TWaitCursors& cursors, QObject* parent = nullptr);
    ~TScreenBusyCursor() override;

    // Fills foundation's busy cursor slot with this object; Uninstall empties it.
    void Install();
    void Uninstall();

    void Show(bool busy);
    bool Shown() const { return m_shown; }

private:
    void NextFrame();

    const TAnimatedCursor* m_cursor;
    QTimer m_animation;
    int m_frame = 0;
    bool m_shown = false;
    bool m_installed = false;
};

} // namespace qn
