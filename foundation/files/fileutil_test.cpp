/*
 * Tests FindFiles for filtering, order, case and prefixing, the size and existence helpers on a
 * file, an empty file, a folder and a missing path, RemoveFileExt with both kinds of separator,
 * and how RunProgram passes arguments and reports a start.
 */
#include "foundation/files/fileutil.h"
#include "foundation/base/runprogram.h"
#include "tests/support/filebytes.h"
#include "tests/support/tempenv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using namespace qn;

TEST(FileUtil, FindsFilesSizesAndNames)
{
    test::TempEnv env;
    const QString dir = env.root() + QStringLiteral("/find/");
    // A folder whose name matches "*.txt" shows that folders are left out of the results.
    QDir().mkpath(dir + QStringLiteral("folder.txt"));
    test::writeFileBytes(dir + QStringLiteral("b.TXT"), "12345");
    test::writeFileBytes(dir + QStringLiteral("a.txt"), "");
    test::writeFileBytes(dir + QStringLiteral("noext"), "x");

    // "*.txt" also finds b.TXT, so the match ignores case, and the results come in name order.
    EXPECT_EQ(FindFiles(dir + QStringLiteral("*.txt")), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.TXT")}));
    // The prefix is added before upper-casing, so "p/" comes back as "P/".
    EXPECT_EQ(FindFiles(dir + QStringLiteral("*.*"), true, QStringLiteral("p/")),
              (QStringList{QStringLiteral("P/A.TXT"), QStringLiteral("P/B.TXT"), QStringLiteral("P/NOEXT")}));
    EXPECT_TRUE(FindFiles(env.root() + QStringLiteral("/missing/*.*")).isEmpty());

    EXPECT_EQ(GetFileSize64(dir + QStringLiteral("b.TXT")), 5);
    // An empty file has size 0, which differs from the -1 of a folder or a missing file.
    EXPECT_EQ(GetFileSize64(dir + QStringLiteral("a.txt")), 0);
    EXPECT_EQ(GetFileSize64(dir + QStringLiteral("folder.txt")), -1);
    EXPECT_EQ(GetFileSize64(dir + QStringLiteral("gone")), -1);
    EXPECT_TRUE(FileExistsTolerant(dir + QStringLiteral("a.txt")));
    EXPECT_FALSE(FileExistsTolerant(dir + QStringLiteral("folder.txt")));
    EXPECT_FALSE(FileExistsTolerant(dir + QStringLiteral("gone")));

    EXPECT_EQ(RemoveFileExt(QStringLiteral("/a.b/name.ext")), QStringLiteral("/a.b/name"));
    EXPECT_EQ(RemoveFileExt(QStringLiteral("/a.b/name")), QStringLiteral("/a.b/name"));
    EXPECT_EQ(RemoveFileExt(QStringLiteral("C:\\x.y\\file")), QStringLiteral("C:\\x.y\\file"));
}

TEST(RunProgram, StartsByAbsolutePathWithArguments)
{
    int exitCode = -1;
    // A positive result marks a started program. With waiting on, exitCode receives the script's
    // argument count.
    EXPECT_GT(RunProgram(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit $#"), QStringLiteral("x"),
                                                     QStringLiteral("a b"), QStringLiteral("c;d")},
                         true, &exitCode),
              0);
    EXPECT_EQ(exitCode, 2); // "x" is $0; "a b" and "c;d" stay two arguments, neither split nor run
    // A bare program name without a path is expected to give 0, meaning nothing was started.
    EXPECT_EQ(RunProgram(QStringLiteral("sh"), {}, true), 0);
    // A missing program also gives 0 when not waiting.
    EXPECT_EQ(RunProgram(QStringLiteral("/no/such/program"), {}, false), 0);
}

} // namespace
