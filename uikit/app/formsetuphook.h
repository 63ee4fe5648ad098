#pragma once

#include <functional>

class QWidget;

namespace qn {

// The slot through which the shared forms (message box, server dialog, call view, symbol
// picker) reach the program's form set-up routine without linking the look and feel. The
// program's start-up makes the one holder; the look and feel stores its routine there.
// Code 1 is what the forms pass: any code other than 0 also fits the form to its monitor.
class TFormSetupHook {
public:
    using TRoutine = std::function<void(QWidget* form, int code)>;

    TFormSetupHook();
    ~TFormSetupHook();
    TFormSetupHook(const TFormSetupHook&) = delete;
    TFormSetupHook& operator=(const TFormSetupHook&) = delete;

    // The holder the start-up made, or none (tests, programs without forms).
    static TFormSetupHook* Instance();

    // Stores the routine unless the slot is locked.
    void Set(TRoutine routine);
    // Stores the routine and locks the slot.
    void Force(TRoutine routine);
    // Empties the slot; the lock stays.
    void Clear();
    // Runs the stored routine; nothing with an empty slot.
    void Call(QWidget* form, int code) const;
    bool Locked() const { return m_locked; }

private:
    TRoutine m_routine;
    bool m_locked = false;
};

// What the shared forms call from their creation: the holder's routine, when there is one.
void CallFormSetupHook(QWidget* form, int code = 1);

} // namespace qn
