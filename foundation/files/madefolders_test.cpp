/*
 * Tests which folders MakeFolders creates and names for present, new, nested and file-blocked
 * paths, its refusal of an empty name, and the error SyncMadeFolders gives when a made folder is
 * gone.
 */
#include "foundation/files/madefolders.h"
#include "foundation/base/exception.h"
#include "tests/support/tempenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using namespace qn;

TEST(MadeFolders, MakesWhatIsMissingAndNamesItInnermostFirst)
{
    test::TempEnv env;
    QDir().mkpath(env.path(u"there/sub"_qs));
    QFile file(env.path(u"there/file"_qs));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // A file in the way is no folder and cannot be made, yet QDir does not count it as existing,
    // so it is still named.
    const struct {
        const char* folder; // below the temp folder
        bool made;
        QStringList named; // below the temp folder
    } cases[] = {
        {"there/sub", true, {}},
        {"there/sub/", true, {}},
        {"there/new", true, {u"there/new"_qs}},
        {"fresh/day/12", true, {u"fresh/day/12"_qs, u"fresh/day"_qs, u"fresh"_qs}},
        {"there/file", false, {u"there/file"_qs}},
        {"there/file/below", false, {u"there/file/below"_qs, u"there/file"_qs}},
    };
    for (const auto& c : cases) {
        const QString folder = env.path(QString::fromLatin1(c.folder));
        // The stale entry must vanish, since the list is cleared first.
        QStringList made {u"left over"_qs};
        EXPECT_EQ(MakeFolders(folder, made), c.made) << c.folder;
        QStringList expected;
        for (const QString& name : c.named)
            expected.append(env.path(name));
        EXPECT_EQ(made, expected) << c.folder;
        EXPECT_EQ(QFileInfo(folder).isDir(), c.made) << c.folder;
        if (c.made) {
            EXPECT_EQ(SyncMadeFolders(made), 0) << c.folder;
        }
    }
}

TEST(MadeFolders, AnEmptyNameIsRefusedAsForceFolderRefusesIt)
{
    test::TempEnv env;
    QStringList made;
    // An empty folder name fails inside ForceFolder, which raises rather than returning false.
    EXPECT_THROW(MakeFolders(QString(), made), EInOutError);
}

TEST(MadeFolders, AFolderGoneBeforeItsSyncGivesTheError)
{
    test::TempEnv env;
    QStringList made;
    ASSERT_TRUE(MakeFolders(env.path(u"a/b"_qs), made));
    // made holds a/b and a; syncing the folder that held a/b, now removed, must fail.
    ASSERT_TRUE(QDir(env.path(u"a"_qs)).removeRecursively());
    EXPECT_NE(SyncMadeFolders(made), 0);
}

} // namespace
