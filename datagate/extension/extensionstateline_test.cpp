/*
 * Checks the state-line form in both directions. Each case in the first table must encode to its
 * line and read back to the same item, so any change to the format has to keep both directions
 * matched. The second table covers loose reading and refused lines.
 */
#include "datagate/extension/extensionstateline.h"

#include <gtest/gtest.h>

using namespace qn;
using namespace Qt::StringLiterals;

namespace {

// The field separator, built the same way as in the encoder.
const QString kB = QString(QChar(8));

// Builds a line the way EncodeStateLine does. Given five fields, it yields exactly six pieces on
// splitting, the last one empty.
QString pieces(std::initializer_list<QString> fields)
{
    QString line;
    for (const QString& field : fields)
        line += field + kB;
    return line;
}

} // namespace

TEST(ExtensionStateLine, EncodesEachFieldFollowedByABackspace)
{
    struct Case {
        TStateItem item;
        QString line;
    };
    const Case cases[] = {
        {{2, u"Schritt 1"_s, 1.5, 46000.25, false, {}}, pieces({u"2"_s, u"Schritt 1"_s, u"1,5"_s, u"46000,25"_s, u"0"_s, {}})},
        {{1, u"Zeile\r\nzwei 100%"_s, 0, 0, true, u"a\nb"_s},
         pieces({u"1"_s, u"Zeile%c%nzwei 100%%"_s, u"0"_s, u"0"_s, u"1"_s, u"a%nb"_s})},
        {{-7, {}, -0.001, 1e20, true, u"\"x\""_s}, pieces({u"-7"_s, {}, u"-0,001"_s, u"1E20"_s, u"1"_s, u"\"x\""_s})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeStateLine(c.item), c.line);
        // Reading back must give equal doubles, which holds for these values in the comma form.
        EXPECT_EQ(ReadStateLine(c.line), c.item);
    }
}

TEST(ExtensionStateLine, ReadsLooselyAndRefusesShortLines)
{
    struct Case {
        QString line;
        std::optional<TStateItem> item;
    };
    const Case cases[] = {
        // Six pieces are enough; the last separator may be missing.
        {u"3"_s + kB + u"t"_s + kB + u"2,5"_s + kB + u"1"_s + kB + u"1"_s + kB + u"z"_s,
         TStateItem {3, u"t"_s, 2.5, 1, true, u"z"_s}},
        // Numbers that are not numbers read as 0; done only for "1".
        {pieces({u"x"_s, u"t"_s, u"1.5"_s, u"n/a"_s, u"ja"_s, {}}), TStateItem {0, u"t"_s, 0, 0, false, {}}},
        {pieces({u"1"_s, u"t"_s, u"0"_s, u"0"_s, u"1"_s}), TStateItem {1, u"t"_s, 0, 0, true, {}}},
        {u"1"_s + kB + u"t"_s + kB + u"0"_s + kB + u"0"_s + kB + u"1"_s, std::nullopt},
        {{}, std::nullopt},
        {u"Schritt 1"_s, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadStateLine(c.line), c.item) << qPrintable(c.line);
}

TEST(ExtensionStateLine, DatagatesOwnLinesAreDoneWithKindOne)
{
    const std::optional<TStateItem> item = ReadStateLine(DatagateStateLine(u"Tool keine Antwort"_s, 46001.5));
    ASSERT_TRUE(item);
    EXPECT_EQ(*item, (TStateItem {1, u"Tool keine Antwort"_s, 0, 46001.5, true, {}}));
}
