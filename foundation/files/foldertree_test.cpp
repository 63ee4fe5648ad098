/*
 * Tests the folder-tree deletion on a temporary folder: what goes and what stays below it, that
 * links are removed while their targets stay, that dot entries keep the folder, and which paths
 * are refused.
 */
#include "foundation/files/foldertree.h"
#include "tests/support/tempenv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using namespace qn;

// Makes the file with its parent folders and writes one byte; a failed open ends only this helper,
// not the calling test.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

TEST(DeleteFolderTree, DeletesBelowWithoutFollowingLinks)
{
    test::TempEnv env;
    const QString outside = env.path(QStringLiteral("outside/"));
    touch(outside + QStringLiteral("keep.txt"));

    const QString tree = env.path(QStringLiteral("tree/"));
    touch(tree + QStringLiteral("a.txt"));
    touch(tree + QStringLiteral("sub/b.txt"));
    touch(tree + QStringLiteral("sub/deeper/c.txt"));
    // A read-only file still goes, because unlinking depends on the permissions of the folder
    // holding it, not of the file.
    QFile::setPermissions(tree + QStringLiteral("sub/b.txt"), QFileDevice::ReadOwner);
    // One link to a folder holding a file that must survive, and one below to that file itself.
    ASSERT_TRUE(QFile::link(outside, tree + QStringLiteral("linkdir")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("keep.txt"), tree + QStringLiteral("sub/linkfile")));

    EXPECT_TRUE(DeleteFolderTree(tree, false));
    EXPECT_TRUE(QDir(tree).exists());
    EXPECT_TRUE(QDir(tree + QStringLiteral("sub/deeper")).exists()); // without the flag folders stay
    // Files with System also lists links, so this checks that sub/linkfile went as well.
    EXPECT_EQ(QDir(tree + QStringLiteral("sub")).entryList(QDir::Files | QDir::System).size(), 0);
    EXPECT_FALSE(QFileInfo(tree + QStringLiteral("linkdir")).isSymLink());
    EXPECT_TRUE(QFile::exists(outside + QStringLiteral("keep.txt")));

    // The second pass finds only empty folders and, with the flag, removes them and the tree
    // itself.
    EXPECT_TRUE(DeleteFolderTree(tree, true));
    EXPECT_FALSE(QDir(tree).exists());
    EXPECT_TRUE(QFile::exists(outside + QStringLiteral("keep.txt")));
}

TEST(DeleteFolderTree, DotEntriesStayAndKeepTheFolder)
{
    test::TempEnv env;
    const QString tree = env.path(QStringLiteral("tree"));
    touch(tree + QStringLiteral("/.hidden"));
    touch(tree + QStringLiteral("/shown"));
    // The hidden file stays, so the folder cannot go and the call reports false, while the shown
    // file is still deleted.
    EXPECT_FALSE(DeleteFolderTree(tree, true));
    EXPECT_TRUE(QFile::exists(tree + QStringLiteral("/.hidden")));
    EXPECT_FALSE(QFile::exists(tree + QStringLiteral("/shown")));
}

TEST(DeleteFolderTree, RefusesWhatIsNoFolder)
{
    test::TempEnv env;
    const QString target = env.path(QStringLiteral("target"));
    touch(target + QStringLiteral("/file"));
    ASSERT_TRUE(QFile::link(target, env.path(QStringLiteral("link"))));
    // A link to a folder, a plain file, a missing path and an empty path are each refused.
    EXPECT_FALSE(DeleteFolderTree(env.path(QStringLiteral("link")), true));
    EXPECT_FALSE(DeleteFolderTree(target + QStringLiteral("/file"), true));
    EXPECT_FALSE(DeleteFolderTree(env.path(QStringLiteral("missing")), true));
    EXPECT_FALSE(DeleteFolderTree(QString(), true));
    EXPECT_TRUE(QFile::exists(target + QStringLiteral("/file")));
}

} // namespace
