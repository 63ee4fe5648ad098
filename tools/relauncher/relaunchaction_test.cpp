/*
 * Table test of ActionFromArguments. Only an exact first word acts; changed case, a leading space,
 * an extra letter or the word in second place all give Wait, and extra arguments after the word
 * are ignored.
 */
#include "tools/relauncher/relaunchaction.h"

#include <gtest/gtest.h>

namespace qn {
namespace {

TEST(RelaunchAction, OnlyTheExactFirstWordActs)
{
    const struct {
        QStringList arguments;
        TRelaunchAction action;
    } cases[] = {
        {{}, TRelaunchAction::Wait},
        {{QStringLiteral("STOP")}, TRelaunchAction::Stop},
        {{QStringLiteral("START"), QStringLiteral("x")}, TRelaunchAction::Start},
        {{QStringLiteral("stop")}, TRelaunchAction::Wait},
        {{QStringLiteral("Start")}, TRelaunchAction::Wait},
        {{QStringLiteral(" STOP")}, TRelaunchAction::Wait},
        {{QStringLiteral("STOPP")}, TRelaunchAction::Wait},
        {{QString(), QStringLiteral("STOP")}, TRelaunchAction::Wait},
    };
    // The arguments, joined with '|', are streamed so a failure shows its case.
    for (const auto& c : cases)
        EXPECT_EQ(ActionFromArguments(c.arguments), c.action) << c.arguments.join(u'|').toStdString();
}

} // namespace
} // namespace qn
