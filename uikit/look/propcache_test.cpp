/*
 * Tests how TPropCache loads rules from text and from files, checking only its public results.
 * Each line becomes one rule. The part before the first "<>" is the key, and each later "<>" field
 * becomes one entry, split at "=" into a path and a value. Keys such as "Form.Panel1" and "A.B" go
 * to the component rules, while "TPanel" and the like go to the class rules. Each list is kept
 * sorted and is searched by exact key. LoadFromFile fails when the file is missing or larger than
 * MaxFileSize, and the cache is then left with no rules.
 */
#include "uikit/look/propcache.h"

#include "tests/support/tempenv.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using namespace qn;

// Flattens a rule's entries to "path|value" pairs joined by commas, writing "-" for an entry with
// an empty path so such entries stay visible; for example "=x<>y=" gives "-,y|".
QString Entries(const TPropItem& rule)
{
    QStringList out;
    for (const TPropSubItem& entry : rule.entries)
        out << (entry.path.isEmpty() ? QStringLiteral("-") : entry.path + u'|' + entry.value);
    return out.join(u',');
}

TEST(PropCache, ParsesFieldsWithoutTrimmingAndKeepsBadEntriesEmpty)
{
    struct Case {
        const char* line;
        const char* key;
        const char* entries;
    } const cases[] = {
        {"TPanel<>Color=clRed<>Font.Size=8", "TPanel", "Color|clRed,Font.Size|8"},
        {"TPanel<><>Color=1", "TPanel", "-,Color|1"},               // an empty field is an empty entry
        {"TPanel<>Color=1<>", "TPanel", "Color|1"},                 // a final "<>" adds nothing
        {"TPanel<>Color=1<><>", "TPanel", "Color|1,-"},
        {"TPanel<>Caption=a=b<>Color", "TPanel", "-,-"},            // two "=" or none: set nothing
        {"TPanel<>=x<>y=", "TPanel", "-,y|"},
        {" TPanel <> Color = 1 ", " TPanel ", " Color | 1 "},       // blanks belong to the fields
        {"TPanel", "TPanel", ""},
    };
    // Each case gets a fresh cache, so every line is checked alone, and the streamed line names
    // the failing case in the message.
    for (const Case& c : cases) {
        TPropCache cache;
        cache.LoadFromText(QString::fromLatin1(c.line));
        ASSERT_EQ(cache.ClassRules().size(), 1u) << c.line;
        EXPECT_EQ(cache.ClassRules()[0].key, QString::fromLatin1(c.key)) << c.line;
        EXPECT_EQ(Entries(cache.ClassRules()[0]), QString::fromLatin1(c.entries)) << c.line;
    }
}

TEST(PropCache, SortsClassAndComponentRulesAndEndsLinesAtCrLfOrNul)
{
    TPropCache cache;
    // "\r\n", "\n", "\r" and NUL each end a line. The blank line inside "\r\n\r\n" adds no rule,
    // and the text after the NUL still loads (TMenu). The result is the class rules TPanel,
    // TButton and TMenu and the component rules Form.Panel1 and A.B.
    cache.LoadFromText(QStringLiteral("TPanel<>Color=1\r\n\r\nForm.Panel1<>Color=2\nTButton<>Color=3\rA.B<>Color=4")
                       + QChar(0) + QStringLiteral("TMenu<>Color=5\r\n"));
    ASSERT_EQ(cache.ClassRules().size(), 3u);
    // The order is sorted, not file order: TButton comes first although TPanel was read first.
    EXPECT_EQ(cache.ClassRules()[0].key, QStringLiteral("TButton"));
    EXPECT_EQ(cache.ClassRules()[2].key, QStringLiteral("TPanel"));
    ASSERT_EQ(cache.ComponentRules().size(), 2u);
    EXPECT_EQ(cache.ComponentRules()[0].key, QStringLiteral("A.B"));

    ASSERT_NE(cache.FindClassRule(QStringLiteral("TMenu")), nullptr);
    EXPECT_EQ(cache.FindClassRule(QStringLiteral("TMenu"))->entries[0].value, QStringLiteral("5"));
    // Class lookup is case-sensitive and never returns a component rule, even when given a
    // component key.
    EXPECT_EQ(cache.FindClassRule(QStringLiteral("tpanel")), nullptr);
    EXPECT_EQ(cache.FindClassRule(QStringLiteral("Form.Panel1")), nullptr);
    ASSERT_NE(cache.FindComponentRule(QStringLiteral("Form.Panel1")), nullptr);
}

TEST(PropCache, MissingAndOversizedFilesGiveAnEmptyCache)
{
    test::TempEnv env;
    TPropCache cache;
    EXPECT_FALSE(cache.LoadFromFile(env.path(QStringLiteral("none.txt"))));

    const QString file = env.path(QStringLiteral("big.txt"));
    QByteArray bytes = "TPanel<>Color=clRed\r\n";
    // Pads the file to exactly MaxFileSize bytes. The run of 'x' forms a second line with no "<>",
    // which gives the second class rule, one with no entries.
    bytes.append(TPropCache::MaxFileSize - bytes.size(), 'x');
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    EXPECT_TRUE(cache.LoadFromFile(file));
    EXPECT_EQ(cache.ClassRules().size(), 2u);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("x");
    }
    // One byte over the limit makes the load fail, and it also drops the rules kept from the
    // previous successful load.
    EXPECT_FALSE(cache.LoadFromFile(file));
    EXPECT_TRUE(cache.ClassRules().empty());
}

} // namespace
