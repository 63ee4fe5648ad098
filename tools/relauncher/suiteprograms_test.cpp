/*
 * Checks folder resolution against a temporary tree of programs, folders and non-executable files,
 * and checks that the install folder is read from the QN_REGISTRY file.
 */
#include "tools/relauncher/suiteprograms.h"

#include "tests/support/tempenv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace qn {
namespace {

// Relauncher's own folder holds an executable linehub. The install folder holds another executable
// linehub, a phonedesk without execute permission, and a callpopup that is a folder.
struct SuitePrograms : ::testing::Test {
    test::TempEnv env;
    QString own = env.path(QStringLiteral("own"));
    QString install = env.path(QStringLiteral("install"));

    void SetUp() override
    {
        MakeFile(own + QStringLiteral("/linehub"), true);
        MakeFile(install + QStringLiteral("/linehub"), true);
        MakeFile(install + QStringLiteral("/phonedesk"), false);
        QDir().mkpath(install + QStringLiteral("/callpopup")); // a folder, not a program
    }

    static void MakeFile(const QString& path, bool executable)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        // The owner gets read only, or read and execute, so isExecutable() differs between the two
        // kinds of file.
        QFile::setPermissions(path, executable ? QFileDevice::ReadOwner | QFileDevice::ExeOwner : QFileDevice::ReadOwner);
    }
};

TEST_F(SuitePrograms, FolderResolution)
{
    // Each case is resolved with the fixture's own folder as the fallback. A refused case must
    // give an empty path, ok() false and an error that contains the expected part.
    const struct {
        QString configured;
        QString fileName;
        QString path;  // expected path, empty when refused
        QString error; // a part of the refusal
    } cases[] = {
        // Without a configured folder: relauncher's own folder, never the search path.
        {{}, QStringLiteral("linehub"), own + QStringLiteral("/linehub"), {}},
        {QStringLiteral("  "), QStringLiteral("linehub"), own + QStringLiteral("/linehub"), {}},
        {{}, QStringLiteral("phonedesk"), {}, QStringLiteral("nicht gefunden")},
        {install, QStringLiteral("linehub"), install + QStringLiteral("/linehub"), {}},
        {install + QStringLiteral("//"), QStringLiteral("linehub"), install + QStringLiteral("/linehub"), {}},
        {install, QStringLiteral("phonedesk"), {}, QStringLiteral("nicht ausführbar")},
        {install, QStringLiteral("callpopup"), {}, QStringLiteral("nicht gefunden")},
        {install, QStringLiteral("linesetup"), {}, QStringLiteral("nicht gefunden")},
        {QStringLiteral("install"), QStringLiteral("linehub"), {}, QStringLiteral("kein absoluter Pfad")},
        {QStringLiteral("C:\\TAPI\\"), QStringLiteral("linehub"), {}, QStringLiteral("kein absoluter Pfad")},
    };
    QDir::setCurrent(env.root()); // "install" exists relative to here, and is still refused
    for (const auto& c : cases) {
        const TSuiteProgram program = ResolveSuiteProgram(c.configured, own, c.fileName);
        // Labels a failure with the configured folder and the file name, such as
        // "install|linehub".
        SCOPED_TRACE(QString(c.configured + u'|' + c.fileName).toStdString());
        EXPECT_EQ(program.path, c.path);
        EXPECT_EQ(program.ok(), c.error.isEmpty());
        EXPECT_TRUE(program.error.contains(c.error)) << program.error.toStdString();
    }
}

TEST_F(SuitePrograms, InstallFolderComesFromItsRegistryValue)
{
    // Before anything is written to the registry file, no install folder is found.
    EXPECT_EQ(GetInstallFolder(), QString());
    QFile registry(qEnvironmentVariable("QN_REGISTRY"));
    ASSERT_TRUE(registry.open(QIODevice::WriteOnly));
    // Two entries are written. The office program's value comes first and must be passed over, so
    // only the line named by kSuiteInstallLocationValue gives the folder.
    registry.write("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{429AD46E-6DBE-4170-B911-703FEDCF4995}_is1"
                   "\\InstallLocation=/opt/office\n"
                   "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\'6189DA20-AD0D-41AF-B214-083D249CC1F6'_is1"
                   "\\InstallLocation=/opt/tapi\n");
    registry.close();
    EXPECT_EQ(GetInstallFolder(), QStringLiteral("/opt/tapi"));
}

} // namespace
} // namespace qn
