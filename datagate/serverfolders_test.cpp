/*
 * Checks how server folders turn protocol paths into folders below the instance's server root, and
 * how the instance name is read from the settings file. Each test runs in a temporary environment,
 * so the root lies under that environment's documents folder.
 */
#include "datagate/serverfolders.h"

#include "tests/support/tempenv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace qn;

namespace {

struct MapCase {
    const char* path;
    const char* expected; // below the server root; nullptr: refused
    const char* error;    // start of the error text when refused
};

} // namespace

TEST(ServerFolders, MapsPrefixesAndRefusesPathsLeavingTheRoot)
{
    test::TempEnv env;
    TServerFolders folders;
    const QString root = folders.ServerRoot();
    EXPECT_EQ(root, env.path(QStringLiteral("documents/QN-ServerRoot/default/")));
    QDir().mkpath(root + QStringLiteral("Inside"));
    // A link inside the All folder that points out of the root; mapping through it must be
    // refused.
    ASSERT_TRUE(QFile::link(QStringLiteral("/tmp"), folders.AllUsersRoot() + QStringLiteral("out")));

    // Drive prefixes match without regard to case, backslashes become slashes and a trailing slash
    // is added; no colon means no drive, and anything leaving the root is refused.
    const MapCase cases[] = {
        {"all:Daten", "All/Daten/", nullptr},
        {"MDT:\\Firma 1\\", "Mandant/Firma 1/", nullptr},
        {"ALL:", "All/", nullptr},
        {"Daten", nullptr, "Drive missing in Daten\\"},
        {"", nullptr, "Drive missing in "},
        {"C", nullptr, "Zugriff verweigert"},
        {"C:\\Windows", nullptr, "Zugriff verweigert"},
        {"ALL:..\\..\\..", nullptr, "Zugriff verweigert"},
        {"MDT:a\\..\\..\\All", nullptr, "Zugriff verweigert"},
        {"/etc", nullptr, "Zugriff verweigert"},
        {"ALL:out\\", nullptr, "Zugriff verweigert"},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = QString::fromUtf8(c.path);
        if (c.expected) {
            EXPECT_EQ(folders.MapServerPath(path, true), root + QString::fromUtf8(c.expected));
            // Mapping with the second argument true also leaves the folder created.
            EXPECT_TRUE(QDir(root + QString::fromUtf8(c.expected)).exists());
        } else {
            try {
                folders.MapServerPath(path, true);
                ADD_FAILURE() << "not refused";
            } catch (const EServerPath& e) {
                // Only the start of the message is compared, so any text after it does not matter.
                EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.error))) << e.message().toStdString();
            }
        }
    }
    // An absolute path inside the root is its own folder.
    EXPECT_EQ(folders.MapServerPath(root + QStringLiteral("Inside"), false), root + QStringLiteral("Inside/"));
}

TEST(ServerFolders, InstanceNameLosesPathCharacters)
{
    test::TempEnv env;
    const struct {
        const char* file;
        const char* instance;
    } cases[] = {
        {"InstallInstanz=Filiale/Nord\r\nDataRoot=D:\\Daten\r\n", "FilialeNord"},
        {"InstallInstanz=..\r\n", "default"},
        {"DataRoot=x\r\n", "default"},
    };
    for (const auto& c : cases) {
        QFile file(env.path(QStringLiteral("UserInstanzRoot.srv")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.file);
        file.close();
        TServerFolders folders;
        // Each case writes the settings file anew and reads it with a fresh object: a '/' is
        // dropped from the instance name, while '..' or a missing entry gives default.
        folders.LoadInstanceSettings(env.root());
        EXPECT_EQ(folders.InstanceName(), QString::fromUtf8(c.instance));
        // The server root ends with the instance name, so the name read decides the folder.
        EXPECT_TRUE(folders.ServerRoot().endsWith(QStringLiteral("/QN-ServerRoot/") + folders.InstanceName() + u'/'));
    }
}
