/*
 * Tests TServerFolders in temporary environments. They cover which protocol paths map to which
 * folders and with which error text, which installed office mandant roots are accepted, how the
 * instance name is cleaned, and when a kept "ALL:" mapping is reused or looked at afresh. Each
 * test first builds its folders, links or settings file, then compares MapServerPath's answer or
 * the start of the EServerPath message with the case. The kept-mapping tests also require each
 * answer to equal the one a newly constructed TServerFolders gives.
 */
#include "datagate/services/serverfolders.h"

#include "datagate/services/checkedmappings.h"

#include "tests/support/officeinstall.h"
#include "tests/support/tempenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>

using namespace qn;

namespace {

// A mapping's answer: the folder, or the error text.
QString Answer(const TServerFolders& folders, const QString& path)
{
    // Turns a refusal into its message, so two answers compare as plain strings whatever the
    // outcome.
    try {
        return folders.MapServerPath(path, true);
    } catch (const EServerPath& e) {
        return e.message();
    }
}

// One row: the protocol path, and either the expected folder relative to the root or the expected
// start of the refusal text.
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
    // ServerRoot creates the root, so the mkpath and link calls below have a place to go.
    const QString root = folders.ServerRoot();
    EXPECT_EQ(root, env.path(QStringLiteral("documents/QN-ServerRoot/default/")));
    QDir().mkpath(root + QStringLiteral("Inside"));
    // A link inside All pointing to /tmp. Its name lies inside the root but its target does not,
    // so "ALL:out\" must be refused.
    ASSERT_TRUE(QFile::link(QStringLiteral("/tmp"), folders.AllUsersRoot() + QStringLiteral("out")));

    // A lowercase prefix, a dropped leading backslash and a bare prefix map under the root. A path
    // without a drive, unmapped drives, ".." escapes and the outgoing link are refused.
    const MapCase cases[] = {
        {"all:Daten", "All/Daten/", nullptr},
        {"MDT:\\Firma 1\\", "Mandant/Firma 1/", nullptr},
        {"ALL:", "All/", nullptr},
        {"Daten", nullptr, "Drive missing in Daten\\"},
        {"", nullptr, "Drive missing in "},
        {"C", nullptr, "Laufwerk nicht zugeordnet: C (drive C: has no folder"}, // the root of drive C:
        {"C:\\Windows", nullptr, "Laufwerk nicht zugeordnet: C:\\Windows (drive C: has no folder"},
        {"ALL:..\\..\\..", nullptr, "Zugriff verweigert"},
        {"MDT:a\\..\\..\\All", nullptr, "Zugriff verweigert"},
        {"/etc", nullptr, "Zugriff verweigert"},
        {"ALL:out\\", nullptr, "Zugriff verweigert"},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = QString::fromUtf8(c.path);
        if (c.expected) {
            // With createFolders true, each accepted folder must also exist afterwards.
            EXPECT_EQ(folders.MapServerPath(path, true), root + QString::fromUtf8(c.expected));
            EXPECT_TRUE(QDir(root + QString::fromUtf8(c.expected)).exists());
        } else {
            try {
                folders.MapServerPath(path, true);
                // Reaching this line means nothing was thrown, which a refused case counts as a
                // failure.
                ADD_FAILURE() << "not refused";
            } catch (const EServerPath& e) {
                EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.error))) << e.message().toStdString();
            }
        }
    }
    // An absolute path inside the root is its own folder.
    EXPECT_EQ(folders.MapServerPath(root + QStringLiteral("Inside"), false), root + QStringLiteral("Inside/"));
}

TEST(ServerFolders, TheOfficeProgramsMandantRootsAreReadableAndNothingBesideThem)
{
    test::TempEnv env;
    // Drive C: of the office program's Wine prefix, its mandants M1 (listed as a drive path)
    // and M2 (not listed), and M3 listed with a native path outside the server root.
    const QString drive = env.path(QStringLiteral("wine/drive_c"));
    // M1 gets a subfolder Sub, to show that a listed root does not open its subfolders.
    for (const char* folder : {"/Office/M1/Sub", "/Office/M2"})
        QDir().mkpath(drive + QString::fromUtf8(folder));
    const QString m3 = env.path(QStringLiteral("kanzlei/M3"));
    QDir().mkpath(m3);
    QDir().mkpath(env.path(QStringLiteral("wine/dosdevices")));
    // The dosdevices link "c:" to drive_c is what lets drive C: map. D: gets no link, and its case
    // expects the unmapped-drive error.
    ASSERT_TRUE(QFile::link(QStringLiteral("../drive_c"), env.path(QStringLiteral("wine/dosdevices/c:"))));
    // Lists M1 as a drive path, M3 as a native path outside the server root and a D: folder, each
    // followed by a bracketed text. M2 is left out, so it must be refused.
    test::InstallOffice(env, {"C:\\Office\\M1\\[Muster GmbH]", QFile::encodeName(m3) + "[Drei]", "D:\\Weg\\[Fort]"});
    // The expected answer for M1: its canonical path plus a trailing slash.
    const QString m1 = QFileInfo(drive + QStringLiteral("/Office/M1")).canonicalFilePath() + u'/';

    TServerFolders folders;
    const struct {
        QString path;
        QString expected; // empty: refused
        const char* error;
    } cases[] = {
        {QStringLiteral("C:\\Office\\M1\\"), m1, ""},
        {QStringLiteral("c:\\OFFICE\\m1"), m1, ""},
        {m3, QFileInfo(m3).canonicalFilePath() + u'/', ""},
        {QStringLiteral("C:\\Office\\M2\\"), {}, "Zugriff verweigert"},
        {QStringLiteral("C:\\Office\\"), {}, "Zugriff verweigert"},
        {QStringLiteral("C:\\Office\\M1\\Sub\\"), {}, "Zugriff verweigert"},
        {QStringLiteral("C:\\Office\\M1\\..\\M2\\"), {}, "Laufwerk nicht zugeordnet"},
        {QStringLiteral("D:\\Weg\\"), {}, "Laufwerk nicht zugeordnet: D:\\Weg\\ (drive D: has no folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // An answer without a throw must equal the expected folder, so a refused case that does
        // map fails against its empty expected value.
        try {
            EXPECT_EQ(folders.MapServerPath(c.path, false), c.expected);
        } catch (const EServerPath& e) {
            // A throw is right only for a case with an empty expected folder, and the message must
            // start with that case's error.
            EXPECT_TRUE(c.expected.isEmpty()) << e.message().toStdString();
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.error))) << e.message().toStdString();
        }
    }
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
    // Each case writes a fresh settings file with CR LF line ends and loads it into a new
    // TServerFolders.
    for (const auto& c : cases) {
        QFile file(env.path(QStringLiteral("UserInstanzRoot.srv")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.file);
        file.close();
        TServerFolders folders;
        folders.LoadInstanceSettings(env.root());
        EXPECT_EQ(folders.InstanceName(), QString::fromUtf8(c.instance));
        // The root ends in exactly the cleaned name, so the name adds one folder level.
        EXPECT_TRUE(folders.ServerRoot().endsWith(QStringLiteral("/QN-ServerRoot/") + folders.InstanceName() + u'/'));
    }
}

// A mapping kept from an earlier call holds only while nothing changed that a fresh mapping
// would look at; whatever changed, the answer is the one a fresh mapping gives.
TEST(ServerFolders, AKeptMappingHoldsOnlyWhileAFreshMappingWouldGiveTheSame)
{
    // Uses the "ALL:" prefix, so MapServerPath goes through the kept mappings.
    const QString path = QStringLiteral("ALL:\\Fach\\");
    // Moves a folder elsewhere and leaves a link to it at its old place, so the old path still
    // resolves, but through the new location.
    const auto move = [](const QString& from, const QString& to) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(to).path()));
        ASSERT_TRUE(QDir().rename(from, to)) << from.toStdString();
        ASSERT_TRUE(QFile::link(to, from));
    };
    // Replaces a folder by a link to target, creating target first.
    const auto relink = [](const QString& folder, const QString& target) {
        ASSERT_TRUE(QDir(folder).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(target));
        ASSERT_TRUE(QFile::link(target, folder));
    };
    const struct {
        const char* name;
        std::function<void(const test::TempEnv& env, const QString& root)> change;
        bool kept;
        bool refused;
    } cases[] = {
        {"nothing changed", [](const test::TempEnv&, const QString&) {}, true, false},
        {"a link to it beside it", [](const test::TempEnv&, const QString& root) {
             ASSERT_TRUE(QFile::link(root + QStringLiteral("All/Fach"), root + QStringLiteral("All/Alias")));
         }, true, false},
        {"removed", [](const test::TempEnv&, const QString& root) {
             ASSERT_TRUE(QDir(root + QStringLiteral("All/Fach")).removeRecursively());
         }, false, false},
        {"a link out of the root in its place", [&](const test::TempEnv& env, const QString& root) {
             relink(root + QStringLiteral("All/Fach"), env.path(QStringLiteral("outside")));
         }, false, true},
        {"a link to another folder of the root in its place", [&](const test::TempEnv&, const QString& root) {
             relink(root + QStringLiteral("All/Fach"), root + QStringLiteral("All/Other"));
         }, false, false},
        {"moved out of the root and linked back", [&](const test::TempEnv& env, const QString& root) {
             move(root + QStringLiteral("All/Fach"), env.path(QStringLiteral("outside/Fach")));
         }, false, true},
        {"its parent moved out and linked back", [&](const test::TempEnv& env, const QString& root) {
             move(root + QStringLiteral("All"), env.path(QStringLiteral("outside/All")));
         }, false, true},
        {"the server root moved and linked back", [&](const test::TempEnv& env, const QString& root) {
             move(root.chopped(1), env.path(QStringLiteral("elsewhere/default")));
         }, false, false},
    };
    // Each case gets its own environment and maps the path once, which also creates All/Fach.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempEnv env;
        TServerFolders folders;
        const QString root = folders.ServerRoot();
        const QString native = folders.MapServerPath(path, true);
        // A separate TCheckedMappings is filled directly, so Find is tested apart from the one
        // inside folders.
        TCheckedMappings checked;
        checked.Keep(path, root, native);
        ASSERT_EQ(checked.Find(path, root), native);
        // The same path under a different root must not be found, because the root is part of the
        // lookup.
        EXPECT_EQ(checked.Find(path, root + QStringLiteral("x/")), std::nullopt); // another root
        // Keeps the same mapping a second time before the change, as a duplicate entry.
        checked.Keep(path, root, native);

        c.change(env, root);
        QString place;
        // Find must hold only in the cases where nothing relevant changed: no change, or a link
        // added beside the folder.
        EXPECT_EQ(checked.Find(path, root, &place).has_value(), c.kept);
        if (c.kept) {
            // A kept mapping reports the canonical place of the folder it just checked.
            EXPECT_EQ(place, QFileInfo(native).canonicalFilePath());
        }
        // folders may answer from its own kept mapping. The answer must match a brand-new
        // TServerFolders, which has none.
        const QString answer = Answer(folders, path);
        EXPECT_EQ(answer.toStdString(), Answer(TServerFolders(), path).toStdString());
        // Only refused cases differ from the first answer. The removed folder, the link to another
        // root folder and the moved server root still map to the same native path.
        EXPECT_EQ(answer == native, !c.refused) << answer.toStdString();
    }
}

// Only a kept mapping, whose checks looked at the folder's place just now, tells that place.
TEST(ServerFolders, AKeptMappingTellsWhereItFoundTheFolder)
{
    test::TempEnv env;
    TServerFolders folders;
    const QString root = folders.ServerRoot();
    const QString path = QStringLiteral("ALL:\\Fach\\");
    const QString other = root + QStringLiteral("All/Other");
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    const struct {
        const char* name;
        QString path;
        std::function<void()> before;
        QString place; // empty: none told
    } steps[] = {
        {"fresh", path, [] {}, {}},
        {"kept", path, [] {}, realRoot + QStringLiteral("/All/Fach")},
        {"replaced by a link", path, [&] {
             ASSERT_TRUE(QDir(root + QStringLiteral("All/Fach")).removeRecursively());
             ASSERT_TRUE(QDir().mkpath(other));
             ASSERT_TRUE(QFile::link(other, root + QStringLiteral("All/Fach")));
         }, {}},
        {"kept again", path, [] {}, realRoot + QStringLiteral("/All/Other")},
        {"a path of the root itself", root + QStringLiteral("All/Other/"), [] {}, {}},
    };
    // The steps run in order on one TServerFolders, so each step sees what earlier steps kept. The
    // first mapping and the one after the replacement run the full checks and report no place. An
    // absolute path never uses kept mappings.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.before();
        // Starts from a non-empty value, to show that a call which reports no place clears it.
        QString place = QStringLiteral("stale");
        folders.MapServerPath(step.path, true, &place);
        EXPECT_EQ(place, step.place);
    }
}
