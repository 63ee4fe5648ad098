/*
 * Tests the three separator helpers against one table, the client root and temp folders inside the
 * documents and temp folders that TempEnv sets up, the tightening of an open temp path, how
 * ForceFolder handles parents, files and empty paths, and that the program folder holds the
 * running program.
 */
#include "foundation/base/exception.h"
#include "foundation/files/folders.h"
#include "tests/support/tempenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using namespace qn;

TEST(Folders, TrailingSeparatorRules)
{
    // Each row holds an input, then the expected result of AddTrailingBackslash,
    // AddTrailingSeparator and ExcludeTrailingSeparator in turn.
    const struct {
        const char* in;
        const char* backslash;
        const char* separator;
        const char* excluded;
    } cases[] = {
        {"", "", "", ""},
        {"c", "c:\\", "c/", "c"},
        {"Z", "Z:\\", "Z/", "Z"},
        {"C:", "C:", "C:/", "C:"},
        {"C:\\", "C:\\", "C:\\/", "C:"},
        {"ab", "ab\\", "ab/", "ab"},
        {"1", "1\\", "1/", "1"},
        {"/data/", "/data/\\", "/data/", "/data"},
        {"/", "/\\", "/", "/"},
        {"x\\y\\", "x\\y\\", "x\\y\\/", "x\\y"},
    };
    for (const auto& c : cases) {
        const QString in = QString::fromLatin1(c.in);
        EXPECT_EQ(AddTrailingBackslash(in), QString::fromLatin1(c.backslash)) << c.in;
        EXPECT_EQ(AddTrailingSeparator(in), QString::fromLatin1(c.separator)) << c.in;
        EXPECT_EQ(ExcludeTrailingSeparator(in), QString::fromLatin1(c.excluded)) << c.in;
    }
}

TEST(Folders, ClientRootAndTempFoldersLieInTheUsersFolders)
{
    test::TempEnv env;
    const QString root = GetClientRoot();
    // The client root is the documents folder, QN-ClientRoot and the profile "default".
    EXPECT_EQ(root, env.path(QStringLiteral("documents")) + QStringLiteral("/QN-ClientRoot/default/"));
    EXPECT_TRUE(DirectoryExistsEx(root));

    const QString temp = env.path(QStringLiteral("temp")) + u'/';
    EXPECT_EQ(GetTempPathText(), temp);
    EXPECT_EQ(GetTempFolder(), temp + QStringLiteral("QNTempDir/"));
    EXPECT_EQ(GetTempFolder(QStringLiteral("IPCSERVER")), temp + QStringLiteral("QNTempDir/IPCSERVER/"));
    EXPECT_TRUE(DirectoryExistsEx(temp + QStringLiteral("QNTempDir/IPCSERVER")));
    // Each of these names must give an empty result rather than a folder outside QNTempDir.
    for (const char* bad : {"..", ".", "a/b", "a\\b"})
        EXPECT_TRUE(GetTempFolder(QString::fromLatin1(bad)).isEmpty()) << bad;

    // A temp path opened to other users is closed again before use.
    QFile::setPermissions(env.path(QStringLiteral("temp")), QFileDevice::Permissions(0x7777));
    EXPECT_EQ(GetTempFolder(QStringLiteral("x")), temp + QStringLiteral("QNTempDir/x/"));
    // 0x0077 covers the Group and Other flags of QFileDevice, and all of them must be cleared
    // again.
    EXPECT_EQ(QFileInfo(env.path(QStringLiteral("temp"))).permissions() & 0x0077, 0);
}

TEST(Folders, ForceFolderCreatesParentsAndRefusesAnEmptyPath)
{
    test::TempEnv env;
    const QString deep = env.path(QStringLiteral("a/b/c/"));
    EXPECT_TRUE(ForceFolder(deep));
    EXPECT_TRUE(DirectoryExistsEx(deep));
    EXPECT_TRUE(ForceFolder(deep)); // existing
    EXPECT_TRUE(ForceFolderTree(env.path(QStringLiteral("x/y"))));

    QFile file(env.path(QStringLiteral("plain")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A plain file in the way gives false, not an exception.
    EXPECT_FALSE(ForceFolder(env.path(QStringLiteral("plain/sub"))));

    try {
        ForceFolder(QString());
        ADD_FAILURE() << "no exception";
    } catch (const EInOutError& e) {
        // Only an empty path raises, with error code 3 and the German message.
        EXPECT_EQ(e.errorCode(), 3);
        EXPECT_EQ(e.message(), QStringLiteral("Verzeichnis kann nicht erstellt werden"));
    }
    EXPECT_THROW(ForceFolderTree(QString()), Exception);
}

TEST(Folders, ProgramFolderHoldsTheRunningProgram)
{
    const QString folder = GetProgramFolder();
    EXPECT_TRUE(folder.endsWith(u'/'));
    // The running program's file name must exist directly in the returned folder.
    EXPECT_TRUE(QFileInfo::exists(folder + QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
}

} // namespace
