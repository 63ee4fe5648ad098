/*
 * Tests AllowsOnlyClosing against a table of window flags, each with or without a fixed size. Each
 * case builds a top-level widget with its flags and compares the answer with the expected one. The
 * case name is printed when a check fails.
 */
#include "uikit/windows/closeonlyframe.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct FrameCase {
    const char* name;
    Qt::WindowFlags flags;
    bool fixedSize;
    bool onlyClosing;
};

class CloseOnlyFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(CloseOnlyFrame, FollowsTheBorderStyle)
{
    const FrameCase& c = GetParam();
    // With no parent the widget is a top-level window, so the flags alone choose its frame.
    QWidget form(nullptr, c.flags);
    // A fixed size sets the minimum equal to the maximum, which is what separates "fixed dialog"
    // from "sizeable dialog".
    if (c.fixedSize)
        form.setFixedSize(300, 200);
    EXPECT_EQ(qn::AllowsOnlyClosing(&form), c.onlyClosing) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Forms, CloseOnlyFrame,
    ::testing::Values(FrameCase {"fixed dialog", Qt::Dialog, true, true},
        FrameCase {"fixed dialog with title and close", Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint,
            true, true},
        FrameCase {"fixed tool window", Qt::Tool, true, true},
        FrameCase {"sizeable dialog", Qt::Dialog, false, false},
        FrameCase {"fixed dialog that maximises",
            Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint, true,
            false},
        FrameCase {"fixed main window", Qt::Window, true, false},
        FrameCase {"frameless fixed dialog", Qt::Dialog | Qt::FramelessWindowHint, true, false},
        FrameCase {"fixed tool tip", Qt::ToolTip, true, false}));

} // namespace
