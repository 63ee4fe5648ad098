/*
 * Checks TStringList against the rows of a table written by the golden program, and against a few
 * direct cases. Each row names an operation in its first column and holds its input and expected
 * output as escaped text, with lists spelled "count:item|item"; listOf builds such a list and
 * describe writes one back for comparison. Rows are taken in order, and SetValue rows change the
 * list left by the last NameAndValue row, so their expectations build on each other. The other
 * tests cover deleting by an empty value, comma text round trips, file encoding and line ends, and
 * sorted lists.
 */
#include "foundation/files/stringlist.h"

#include "tests/support/oraclefixture.h"
#include "tests/support/tempenv.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace qn;

// A backslash followed by r, n or t gives CR, LF or tab; before any other character it gives that
// character, and a backslash at the very end is kept.
QString unescape(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size()) {
            const QChar c = text[++i];
            out += c == u'r' ? QChar(u'\r') : c == u'n' ? QChar(u'\n') : c == u't' ? QChar(u'\t') : c;
        } else {
            out += text[i];
        }
    }
    return out;
}

// "count:item|item" as the golden program writes a list.
TStringList listOf(const QString& text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    TStringList list;
    // A count of 0 must give no items, because splitting an empty item text yields one empty item:
    // "0:" is an empty list, "1:" a list of one empty item.
    if (text.left(colon).toInt() == 0)
        return list;
    // Items are split at '|' before unescaping, so an item cannot hold a literal '|'.
    for (const QString& item : text.mid(colon + 1).split(QLatin1Char('|')))
        list.Add(unescape(item));
    return list;
}

QString describe(const TStringList& list)
{
    // Items are joined without escaping, so the expected texts are unescaped before the comparison
    // instead.
    QStringList items = list.List();
    return QString::number(list.Count()) + QLatin1Char(':') + items.join(QLatin1Char('|'));
}

TEST(StringList, MatchesTheClassLibrary)
{
    const auto rows = test::oracleRows(QStringLiteral("stringlist/stringlist.tsv"));
    ASSERT_FALSE(rows.isEmpty());
    TStringList changed; // the list the golden program changes with Values[...] :=
    for (const QStringList& row : rows) {
        const QString& kind = row[0];
        // The whole row goes into each failure message so the failing case can be found in the
        // table.
        const QString where = row.join(QLatin1Char(' '));
        if (kind == u"SetCommaText") {
            TStringList list;
            list.SetCommaText(unescape(row[1]));
            EXPECT_EQ(test::u8(describe(list)), test::u8(unescape(row[2]))) << qPrintable(where);
        } else if (kind == u"GetCommaText") {
            EXPECT_EQ(test::u8(listOf(row[1]).CommaText()), test::u8(unescape(row[2]))) << qPrintable(where);
        } else if (kind == u"SetDelimitedText" || kind == u"GetDelimitedText") {
            // Column 1 holds three characters, the delimiter, the quote character and '1' for
            // StrictDelimiter; a Get row reads its list from column 2, a Set row starts empty.
            TStringList list = kind == u"GetDelimitedText" ? listOf(row[2]) : TStringList();
            list.Delimiter = row[1][0];
            list.QuoteChar = row[1][1];
            list.StrictDelimiter = row[1][2] == u'1';
            if (kind == u"SetDelimitedText") {
                list.SetDelimitedText(unescape(row[2]));
                EXPECT_EQ(test::u8(describe(list)), test::u8(unescape(row[3]))) << qPrintable(where);
            } else {
                EXPECT_EQ(test::u8(list.DelimitedText()), test::u8(unescape(row[3]))) << qPrintable(where);
            }
        } else if (kind == u"SetText") {
            TStringList list;
            list.SetText(unescape(row[1]));
            EXPECT_EQ(test::u8(describe(list)), test::u8(unescape(row[2]))) << qPrintable(where);
            // SetText rows also check that Text writes the parsed lines back with CR LF.
            EXPECT_EQ(test::u8(list.Text()), test::u8(unescape(row[3]))) << qPrintable(where);
        } else if (kind == u"Values") {
            const TStringList list = listOf(row[1]);
            const QString name = unescape(row[2]);
            EXPECT_EQ(test::u8(list.Values(name)), test::u8(unescape(row[3]))) << qPrintable(where);
            EXPECT_EQ(list.IndexOfName(name), row[4].toInt()) << qPrintable(where);
        } else if (kind == u"NameAndValue") {
            const TStringList list = listOf(row[1]);
            EXPECT_EQ(test::u8(list.Names(row[2].toInt())), test::u8(unescape(row[3]))) << qPrintable(where);
            EXPECT_EQ(test::u8(list.ValueFromIndex(row[2].toInt())), test::u8(unescape(row[4]))) << qPrintable(where);
            // Kept for the SetValue rows that follow.
            changed = list;
        } else if (kind == u"SetValue") {
            // The text is split at its first "=", so the value may itself hold "="; an empty value
            // deletes the line.
            const qsizetype eq = row[1].indexOf(QLatin1Char('='));
            changed.SetValue(row[1].left(eq), row[1].mid(eq + 1));
            EXPECT_EQ(test::u8(describe(changed)), test::u8(unescape(row[2]))) << qPrintable(where);
        } else if (kind == u"IndexOf") {
            EXPECT_EQ(listOf(row[1]).IndexOf(row[2]), row[3].toInt()) << qPrintable(where);
        }
    }
}

TEST(StringList, EmptyValueDeletesTheLine)
{
    // SetValue ignores case, so "b" matches "B=2" first and that line goes while "b=3" stays; an
    // empty value for a missing name changes nothing.
    TStringList list(QStringList{QStringLiteral("a=1"), QStringLiteral("B=2"), QStringLiteral("b=3")});
    list.SetValue(QStringLiteral("b"), QString());
    EXPECT_EQ(list.List(), (QStringList{QStringLiteral("a=1"), QStringLiteral("b=3")}));
    list.SetValue(QStringLiteral("zz"), QString());
    EXPECT_EQ(list.Count(), 2);
}

TEST(StringList, CommaTextRoundTripsAwkwardItems)
{
    // The items hold a blank, nothing, quotes, the delimiter, a line break and a non-ASCII letter;
    // CommaText must quote all but the empty item and "ä" for them to read back unchanged.
    const QStringList items{QStringLiteral("a b"), QString(), QStringLiteral("say \"hi\""), QStringLiteral("x,y"),
                            QStringLiteral("line\r\nbreak"), QStringLiteral("ä")};
    TStringList list(items);
    TStringList back;
    back.SetCommaText(list.CommaText());
    EXPECT_EQ(back.List(), items);
}

TEST(StringList, FilesAreWindows1252WithCrLf)
{
    test::TempEnv env;
    const QString path = env.path(QStringLiteral("list.txt"));
    const TStringList list(QStringList{QStringLiteral("Größe=1 €"), QStringLiteral("x")});
    ASSERT_TRUE(list.SaveToFile(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds the text in Windows-1252 with CR LF after each line, the last included.
    EXPECT_EQ(file.readAll(), QByteArray("Gr\xF6\xDF" "e=1 \x80\r\nx\r\n"));
    TStringList back;
    ASSERT_TRUE(back.LoadFromFile(path));
    EXPECT_EQ(back.List(), list.List());

    // A missing file gives false and empties the list, which held two lines before.
    EXPECT_FALSE(back.LoadFromFile(env.path(QStringLiteral("missing.txt"))));
    EXPECT_EQ(back.Count(), 0);
    // A folder that does not exist makes the save fail.
    EXPECT_FALSE(list.SaveToFile(env.path(QStringLiteral("no/such/folder/list.txt"))));
}

TEST(StringList, SortedListsKeepOrderAndApplyDuplicates)
{
    TStringList list;
    list.SetSorted(true);
    // With dupIgnore and case-blind comparison, "alpha" matches "Alpha" and is dropped, so four
    // items remain, in order.
    for (const char* s : {"delta", "Alpha", "charlie", "alpha", "bravo"})
        list.Add(QLatin1String(s));
    EXPECT_EQ(list.List(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("bravo"), QStringLiteral("charlie"),
                                        QStringLiteral("delta")}));
    // Find ignores case, so "CHARLIE" is found at 2.
    EXPECT_EQ(list.IndexOf(QStringLiteral("CHARLIE")), 2);
    list.Duplicates = TDuplicates::dupError;
    // "BRAVO" equals "bravo" when case is ignored, so dupError throws; under dupAccept it is
    // inserted and the count becomes 5.
    EXPECT_THROW(list.Add(QStringLiteral("BRAVO")), EStringListError);
    list.Duplicates = TDuplicates::dupAccept;
    list.Add(QStringLiteral("BRAVO"));
    EXPECT_EQ(list.Count(), 5);
    // Insert is refused on a sorted list; index 5 is one past the end and -1 is below zero.
    EXPECT_THROW(list.Insert(0, QStringLiteral("z")), EStringListError);
    EXPECT_THROW(list.Strings(5), EStringListError);
    EXPECT_THROW(list.Delete(-1), EStringListError);
}

} // namespace
