/*
 * Tests how protocol paths map to native paths below a temporary root: accepted and refused forms,
 * links leading in or out, a root named through a link, the canonical form reported for existing
 * paths, a canonical root handed over, and a folder made and removed by another thread during
 * translation.
 */
#include "foundation/files/pathtranslator.h"
#include "tests/support/tempenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace qn;

struct TMapping {
    const char* protocol;
    QString native; // empty: refused
};

// Feeds each protocol path through the translator and names it in any failure message.
void ExpectMappings(const TPathTranslator& translator, std::initializer_list<TMapping> cases)
{
    for (const TMapping& c : cases)
        EXPECT_EQ(translator.toNative(QString::fromLatin1(c.protocol)), c.native) << c.protocol;
}

// root/inbox/files, root/inbox/plain.txt and links in the root: "out" to a folder beside it,
// "in" to its inbox, "dangling" to nothing, "loop" to itself.
QString MakeRoot(const test::TempEnv& env)
{
    const QString root = env.path(QStringLiteral("root"));
    QDir().mkpath(root + QStringLiteral("/inbox/files"));
    QDir().mkpath(env.path(QStringLiteral("elsewhere")));
    EXPECT_TRUE(QFile::link(env.path(QStringLiteral("elsewhere")), root + QStringLiteral("/out")));
    EXPECT_TRUE(QFile::link(root + QStringLiteral("/inbox"), root + QStringLiteral("/in")));
    EXPECT_TRUE(QFile::link(env.path(QStringLiteral("nowhere")), root + QStringLiteral("/dangling")));
    EXPECT_TRUE(QFile::link(root + QStringLiteral("/loop"), root + QStringLiteral("/loop")));
    QFile plain(root + QStringLiteral("/inbox/plain.txt"));
    EXPECT_TRUE(plain.open(QIODevice::WriteOnly));
    return root;
}

TEST(PathTranslator, MapsProtocolPathsBelowTheRootAndRefusesTheRest)
{
    test::TempEnv env;
    const QString root = MakeRoot(env);
    // The same with the root's canonical form handed over.
    for (const TPathTranslator& translator :
         {TPathTranslator(root), TPathTranslator(root, QFileInfo(root).canonicalFilePath())}) {
        // Accepted: in\files\a passes through a link whose target is inside, and the result keeps
        // the link's name; plain.txt\x passes since the missing tail below an existing file holds
        // no link. Refused: any .. part even where it stays inside, drive letters, absolute paths
        // outside, and links that lead out, dangle or loop.
        ExpectMappings(translator, {
            {"inbox\\files\\", root + QStringLiteral("/inbox/files/")},
            {"inbox\\files\\note.eml", root + QStringLiteral("/inbox/files/note.eml")},
            {"new\\folder\\x.txt", root + QStringLiteral("/new/folder/x.txt")},
            {"in\\files\\a", root + QStringLiteral("/in/files/a")},
            {"a\\.\\b", root + QStringLiteral("/a/b")},
            {"", root},
            {"..\\secret", {}},
            {"inbox\\..\\..\\x", {}},
            {"inbox/../x", {}},
            {"C:\\Windows\\x", {}},
            {"/etc/passwd", {}},
            {"out\\x", {}},
            {"out", {}},
            {"dangling\\x", {}},
            {"dangling", {}},
            {"loop\\x", {}},
            {"loop", {}},
            {"inbox\\plain.txt\\x", root + QStringLiteral("/inbox/plain.txt/x")},
        });
    }
    const TPathTranslator translator(root);

    // An absolute path has a drive and is taken when it lies inside the root.
    EXPECT_EQ(translator.toNative(root + QStringLiteral("/inbox/x")), root + QStringLiteral("/inbox/x"));
    // A leading slash counts as a drive, as does a letter with a colon, while a relative path has
    // none.
    EXPECT_TRUE(TPathTranslator::HasDrive(QStringLiteral("/x")));
    EXPECT_TRUE(TPathTranslator::HasDrive(QStringLiteral("d:\\x")));
    EXPECT_FALSE(TPathTranslator::HasDrive(QStringLiteral("x\\y")));
}

TEST(PathTranslator, ARootNamedThroughALinkKeepsItsInsideAndRefusesTheRest)
{
    test::TempEnv env;
    const QString root = env.path(QStringLiteral("root"));
    QDir().mkpath(root + QStringLiteral("/inbox"));
    QDir().mkpath(env.path(QStringLiteral("elsewhere")));
    ASSERT_TRUE(QFile::link(root, env.path(QStringLiteral("named"))));
    ASSERT_TRUE(QFile::link(env.path(QStringLiteral("elsewhere")), root + QStringLiteral("/out")));
    const QString named = env.path(QStringLiteral("named"));
    // The root keeps the name it was given while the checks use its canonical place, so paths
    // below are accepted and returned under that name.
    ExpectMappings(TPathTranslator(named), {
        {"inbox\\note.eml", named + QStringLiteral("/inbox/note.eml")},
        {"new\\x", named + QStringLiteral("/new/x")},
        {"out\\x", {}},
        {"..\\root\\inbox", {}},
    });
    // Its real place is not below the name it was given.
    EXPECT_EQ(TPathTranslator(named).toNative(root + QStringLiteral("/inbox")), QString());
}

TEST(PathTranslator, ReportsTheCanonicalFormOfAWholePathThatExists)
{
    test::TempEnv env;
    const QString root = MakeRoot(env);
    const QString real = QFileInfo(root).canonicalFilePath();
    // A trailing separator is dropped in the report and links are resolved, as for in; a missing
    // tail, a refused path or a link that dangles or loops reports nothing.
    const struct {
        const char* protocol;
        QString canonical; // empty: none reported
    } cases[] = {
        {"inbox\\files\\", real + QStringLiteral("/inbox/files")},
        {"in\\files", real + QStringLiteral("/inbox/files")},
        {"in", real + QStringLiteral("/inbox")},
        {"in\\plain.txt", real + QStringLiteral("/inbox/plain.txt")},
        {"", real},
        {"inbox\\missing.txt", {}},
        {"new\\folder\\", {}},
        {"dangling", {}},
        {"loop", {}},
        {"out\\x", {}},
        {"..\\inbox", {}},
    };
    const TPathTranslator translator(root);
    for (const auto& c : cases) {
        // Starts stale so each case shows that the report is cleared, also on refusal.
        QString canonical = QStringLiteral("stale");
        translator.toNative(QString::fromLatin1(c.protocol), &canonical);
        EXPECT_EQ(canonical, c.canonical) << c.protocol;
    }
}

TEST(PathTranslator, AHandedOverCanonicalRootIsTheOneTheChecksUse)
{
    test::TempEnv env;
    const QString root = env.path(QStringLiteral("root"));
    const QString elsewhere = env.path(QStringLiteral("elsewhere"));
    QDir().mkpath(root + QStringLiteral("/inbox"));
    QDir().mkpath(elsewhere);
    // The link out is the one way into elsewhere: through it out\note.eml is accepted, while inbox
    // resolves into the real root and is refused.
    ASSERT_TRUE(QFile::link(elsewhere, root + QStringLiteral("/out")));
    // Told that the root lies elsewhere, the translator confines to that place and does not
    // look at the root's own place again.
    ExpectMappings(TPathTranslator(root, QFileInfo(elsewhere).canonicalFilePath()), {
        {"inbox\\note.eml", {}},
        {"out\\note.eml", root + QStringLiteral("/out/note.eml")},
        {"..\\elsewhere\\x", {}},
    });
}

TEST(PathTranslator, AFolderMadeMeanwhileByAnotherWriterIsNoRefusal)
{
    // Two writers file into one new day folder: the one that looks while the other makes it
    // must not take the fresh folder for a dangling link.
    test::TempEnv env;
    const QString root = env.path(QStringLiteral("root"));
    QDir().mkpath(root + QStringLiteral("/files"));
    // The day folder the other thread keeps making and removing under files.
    const QByteArray day = QFile::encodeName(root + QStringLiteral("/files/15"));
    std::atomic<bool> done {false};
    std::thread other([&] {
        // A lookup can see the folder appear or vanish between taking its canonical form and
        // checking its entry.
        while (!done) {
            ::mkdir(day.constData(), 0700);
            ::rmdir(day.constData());
        }
    });
    const TPathTranslator translator(root);
    int refused = 0;
    // Many rounds make the race likely; each must still resolve through files or the fresh folder.
    for (int i = 0; i < 5000; ++i) {
        if (translator.toNative(QStringLiteral("files\\15\\")).isEmpty())
            ++refused;
    }
    done = true;
    other.join();
    EXPECT_EQ(refused, 0);
}

} // namespace
