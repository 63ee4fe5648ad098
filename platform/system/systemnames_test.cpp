/*
 * Checks that both names come from the system rather than from USER by comparing them with the
 * output of "id -un" and "uname -n" run as child processes, once with USER set to another name and
 * once with it unset.
 */
#include "platform/system/systemnames.h"

#include <QProcess>
#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace qn;

namespace {

// Waits at most five seconds and trims the trailing newline the tools print.
QString OutputOf(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(5000);
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(SystemNames, TheSystemsNamesNotTheEnvironments)
{
    // Services and cron jobs run without USER or with one inherited from elsewhere.
    const QByteArray user = qgetenv("USER");
    // Puts USER back when the test ends, whether an expectation failed or not.
    const auto restore = qScopeGuard([&user] { qputenv("USER", user); });
    qputenv("USER", "jemand-anders");
    EXPECT_EQ(GetUserNameText(), OutputOf(QStringLiteral("id"), {QStringLiteral("-un")}));
    qunsetenv("USER");
    EXPECT_EQ(GetUserNameText(), OutputOf(QStringLiteral("id"), {QStringLiteral("-un")}));
    EXPECT_EQ(GetComputerNameText(), OutputOf(QStringLiteral("uname"), {QStringLiteral("-n")}));
}
