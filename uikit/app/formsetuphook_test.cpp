/*
 * Tests the holder's slot: calls through an absent holder or an empty slot do nothing, Set
 * replaces the routine until Force locks the slot, and Clear empties it without unlocking.
 */
#include "uikit/app/formsetuphook.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

using qn::TFormSetupHook;

struct Calls {
    QString routine;
    QWidget* form = nullptr;
    int code = -1;
};

// Each routine overwrites the shared record with its name and arguments, so the record shows which
// routine ran last.
TFormSetupHook::TRoutine Recorder(Calls& calls, const QString& name)
{
    return [&calls, name](QWidget* form, int code) { calls = {name, form, code}; };
}

TEST(FormSetupHook, EmptySlotDoesNothingAndNoHolderIsHarmless)
{
    QWidget form;
    qn::CallFormSetupHook(&form); // no holder made yet
    TFormSetupHook hook;
    EXPECT_EQ(TFormSetupHook::Instance(), &hook);
    hook.Call(&form, 1); // empty slot
    qn::CallFormSetupHook(&form);
}

TEST(FormSetupHook, ForcedRoutineIsLockedAndTheLockOutlivesClear)
{
    QWidget form;
    Calls calls;
    TFormSetupHook hook;

    hook.Set(Recorder(calls, QStringLiteral("first")));
    hook.Set(Recorder(calls, QStringLiteral("second"))); // not locked: replaces
    qn::CallFormSetupHook(&form);
    EXPECT_EQ(calls.routine, QStringLiteral("second"));
    EXPECT_EQ(calls.form, &form);
    EXPECT_EQ(calls.code, 1);

    hook.Force(Recorder(calls, QStringLiteral("look")));
    hook.Set(Recorder(calls, QStringLiteral("later")));
    // Code 0 passes through unchanged, and the forced routine still runs after the later Set.
    hook.Call(&form, 0);
    EXPECT_EQ(calls.routine, QStringLiteral("look"));
    EXPECT_EQ(calls.code, 0);

    hook.Clear();
    calls = {};
    hook.Call(&form, 1);
    EXPECT_TRUE(calls.routine.isEmpty());
    EXPECT_TRUE(hook.Locked());
    hook.Set(Recorder(calls, QStringLiteral("after clear")));
    hook.Call(&form, 1);
    // Set is refused while the slot is locked, even though it is empty, so nothing runs.
    EXPECT_TRUE(calls.routine.isEmpty());
}

} // namespace
