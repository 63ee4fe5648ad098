#pragma once

#include "uikit/windows/windowstack.h"

#include <QObject>
#include <QTimer>

#include <memory>

class QWidget;

namespace qn {

// Brings a dialog back in front of the program's other windows once a second while it is
// open: when the program has exactly one window the user can work in and another window of
// the program lies above it, that window is put on top again.
class TFrontKeeper : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 1000;

    // Runs while the dialog exists; the stack is the window system's unless given.
    explicit TFrontKeeper(QWidget* dialog, std::unique_ptr<IWindowStack> stack = {}, int intervalMs = kIntervalMs);
    ~TFrontKeeper() override;

    // One check (the timer's step; tests call it directly).
    void Check();
    bool Running() const { return m_timer.isActive(); }
    int IntervalMs() const { return m_timer.interval(); }

    // The program's windows the user can work in: visible, enabled, neither popups nor tool
    // tips, and not blocked by a modal window.
    static QList<QWidget*> UsableWindows();

private:
    QWidget* m_dialog;
    std::unique_ptr<IWindowStack> m_stack;
    QTimer m_timer;
};

} // namespace qn
