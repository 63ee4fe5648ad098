/*
 * Keeps the single holder in a file-wide pointer that the constructor sets and the destructor
 * clears, so CallFormSetupHook finds it without being handed it. Set yields to the lock that Force
 * sets, and nothing here releases that lock, so after Force only Force can replace the routine.
 */
#include "uikit/app/formsetuphook.h"

#include <QtGlobal>

namespace qn {

namespace {
TFormSetupHook* g_instance = nullptr;
} // namespace

TFormSetupHook::TFormSetupHook()
{
    // One per program: a second holder would leave the forms calling the wrong one.
    Q_ASSERT(g_instance == nullptr);
    g_instance = this;
}

TFormSetupHook::~TFormSetupHook()
{
    if (g_instance == this)
        g_instance = nullptr;
}

TFormSetupHook* TFormSetupHook::Instance()
{
    return g_instance;
}

void TFormSetupHook::Set(TRoutine routine)
{
    if (!m_locked)
        m_routine = std::move(routine);
}

void TFormSetupHook::Force(TRoutine routine)
{
    m_routine = std::move(routine);
    m_locked = true;
}

void TFormSetupHook::Clear()
{
    m_routine = nullptr;
}

void TFormSetupHook::Call(QWidget* form, int code) const
{
    if (m_routine)
        m_routine(form, code);
}

void CallFormSetupHook(QWidget* form, int code)
{
    if (TFormSetupHook* hook = TFormSetupHook::Instance())
        hook->Call(form, code);
}

} // namespace qn
