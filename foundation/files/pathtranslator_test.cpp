#include "foundation/files/pathtranslator.h"
#include "tests/support/tempenv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using namespace qn;

struct TMapping {
    const char* protocol;
    QString native; // empty: refused
};

void ExpectMappings(const TPathTranslator& translator, std::initializer_list<TMapping> cases)
{
    for (const TMapping& c : cases)
        EXPECT_EQ(translator.toNative(QString::fromLatin1(c.protocol)), c.native) << c.protocol;
}

TEST(PathTranslator, MapsProtocolPathsBelowTheRootAndRefusesTheRest)
{
    test::TempEnv env;
    const QString root = env.path(QStringLiteral("root"));
    QDir().mkpath(root + QStringLiteral("/inbox/files"));
    QDir().mkpath(env.path(QStringLiteral("elsewhere")));
    ASSERT_TRUE(QFile::link(env.path(QStringLiteral("elsewhere")), root + QStringLiteral("/out")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/inbox"), root + QStringLiteral("/in")));
    ASSERT_TRUE(QFile::link(env.path(QStringLiteral("nowhere")), root + QStringLiteral("/dangling")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/loop"), root + QStringLiteral("/loop")));
    QFile plain(root + QStringLiteral("/inbox/plain.txt"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const TPathTranslator translator(root);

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

    // An absolute path has a drive and is taken when it lies inside the root.
    EXPECT_EQ(translator.toNative(root + QStringLiteral("/inbox/x")), root + QStringLiteral("/inbox/x"));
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
    ExpectMappings(TPathTranslator(named), {
        {"inbox\\note.eml", named + QStringLiteral("/inbox/note.eml")},
        {"new\\x", named + QStringLiteral("/new/x")},
        {"out\\x", {}},
        {"..\\root\\inbox", {}},
    });
    // Its real place is not below the name it was given.
    EXPECT_EQ(TPathTranslator(named).toNative(root + QStringLiteral("/inbox")), QString());
}

} // namespace
