/*
 * Tests TFrontKeeper with a fake window stack. The test sets the stack's answer about another
 * window lying above and records each window it is asked to bring forward.
 */
#include "uikit/windows/frontkeeper.h"

#include "uikit/windows/windowstack.h"

#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>

namespace qn {
namespace {

// A stack whose answer the test sets; it counts what it was asked to bring forward.
struct FakeStack : IWindowStack {
    // Both members are pointers, so the test keeps control of them after the stack has moved into
    // the keeper.
    bool* above;
    QList<QWidget*>* raised;
    bool OwnWindowAbove(const QWidget*) const override { return *above; }
    void BringToFront(QWidget* window) override { raised->append(window); }
};

TEST(FrontKeeper, BringsTheOnlyUsableWindowForwardWhenAnOwnWindowLiesAboveIt)
{
    struct Case {
        const char* what;
        bool modal;
        bool shown;
        bool above;
        bool raised;
    } const cases[] = {
        {"modal dialog over its window, the window above", true, true, true, true},
        {"modal dialog already in front", true, true, false, false},
        {"two windows the user can work in", false, true, true, false},
        {"dialog not shown", true, false, true, false},
    };
    // Each case shows an owner with a child dialog. A modal dialog blocks the owner and is the
    // only usable window; a non-modal one leaves two.
    for (const Case& c : cases) {
        QWidget owner;
        owner.show();
        QDialog dialog(&owner);
        dialog.setModal(c.modal);
        bool above = c.above;
        QList<QWidget*> raised;
        auto stack = std::make_unique<FakeStack>();
        stack->above = &above;
        stack->raised = &raised;
        TFrontKeeper keeper(&dialog, std::move(stack));
        if (c.shown)
            dialog.show();
        keeper.Check();
        EXPECT_EQ(raised, c.raised ? QList<QWidget*>{&dialog} : QList<QWidget*>{}) << c.what;
        dialog.hide();
    }
}

TEST(FrontKeeper, ChecksByItselfWhileTheDialogIsOpen)
{
    QWidget owner;
    owner.show();
    QDialog dialog(&owner);
    dialog.setModal(true);
    bool above = true;
    QList<QWidget*> raised;
    auto stack = std::make_unique<FakeStack>();
    stack->above = &above;
    stack->raised = &raised;
    // The keeper is parented to the dialog, which deletes it. The 10 ms interval and the wait for
    // two raises show that the timer repeats.
    new TFrontKeeper(&dialog, std::move(stack), 10);
    dialog.show();
    EXPECT_TRUE(QTest::qWaitFor([&raised] { return raised.size() >= 2; }, 5000));
    dialog.hide();
}

} // namespace
} // namespace qn
