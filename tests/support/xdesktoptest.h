#pragma once

#include "tests/support/xdesktop.h"

#include <gtest/gtest.h>

namespace qn::test {

// A test on its own X desktop (Xvfb with openbox); skipped where the X tools are missing.
struct XDesktopTest : ::testing::Test {
    XDesktop desktop;

    void SetUp() override
    {
        const QStringList missing = XDesktop::MissingTools();
        if (!missing.isEmpty())
            GTEST_SKIP() << "no X desktop here, missing: " << missing.join(u' ').toStdString();
        ASSERT_TRUE(desktop.Start()) << desktop.Error().toStdString();
    }
};

} // namespace qn::test
