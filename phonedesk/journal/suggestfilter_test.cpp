/*
 * Checks the filter's partial lowering, its prefix matching and limit, the list height and the row
 * markup against fixed tables of cases.
 */
#include "phonedesk/journal/suggestfilter.h"

#include <gtest/gtest.h>

namespace {

using namespace qn;

TEST(SuggestFilter, GermanLowerCaseTouchesOnlyAsciiAndCapitalUmlauts)
{
    // É and À stay upper case, and ß and the digits pass through unchanged.
    EXPECT_EQ(LowerCaseGerman(u"ÄÖÜ AZ äöüß ÉÀ 09"_qs), u"äöü az äöüß ÉÀ 09"_qs);
}

TEST(SuggestFilter, MatchesTypedBeginningInHistoryOrder)
{
    // The set orders ordinally, so MÜLLER comes before Müller and 030 before 0301, and those are
    // the orders the expected lists use.
    const std::set<QString> items = { u"MÜLLER"_qs, u"Müller"_qs, u"Mueller"_qs, u"École"_qs, u"Straße 5"_qs,
                                      u"0301"_qs, u"030"_qs, u"03"_qs, u""_qs };
    struct Case {
        QString typed;
        QStringList found;
    } cases[] = {
        { u"mü"_qs, { u"MÜLLER"_qs, u"Müller"_qs } },
        { u"MÜ"_qs, { u"MÜLLER"_qs, u"Müller"_qs } },
        { u"é"_qs, {} },
        { u"straß"_qs, { u"Straße 5"_qs } },
        { u"strass"_qs, {} },
        { u"030"_qs, { u"030"_qs, u"0301"_qs } },
        { u"mueller!"_qs, {} },
    };
    // Typed "strass" finds nothing because ß is never expanded, and "mueller!" finds nothing
    // because it is longer than "Mueller".
    for (const Case& c : cases)
        EXPECT_EQ(FilterSuggestions(items, c.typed), c.found) << c.typed.toStdString();
}

TEST(SuggestFilter, StopsAtTheLimit)
{
    std::set<QString> items;
    for (int i = 0; i < 1500; ++i)
        items.insert(u"a"_qs + QString::number(i));
    // Typed "A" lowers to "a" and so matches all 1500 items, and the default limit cuts the result
    // at 1000.
    EXPECT_EQ(FilterSuggestions(items, u"A"_qs).size(), kMaxSuggestions);
    EXPECT_EQ(kMaxSuggestions, 1000);
    // Matches come in string order, so a10 and a100 come before a11 and fill the limit of three.
    EXPECT_EQ(FilterSuggestions(items, u"a1"_qs, 3), QStringList({ u"a1"_qs, u"a10"_qs, u"a100"_qs }));
}

TEST(SuggestFilter, ListHeightInRows)
{
    // Counts 1 and 2 are raised to three rows, and 40 is capped at kSuggestRows.
    const std::pair<int, int> cases[] = { { 0, 1 }, { 1, 3 }, { 2, 3 }, { 3, 3 }, { 7, 7 }, { 15, 15 }, { 40, 15 } };
    for (auto [count, rows] : cases)
        EXPECT_EQ(SuggestListRows(count), rows) << count;
}

TEST(SuggestFilter, RowMarkupBoldsTheCompletionAndEscapesBothParts)
{
    struct Case {
        QString text, typed, html;
    } cases[] = {
        { u"Müller"_qs, u"mü"_qs, u"Mü<b>ller</b>"_qs },
        { u"<a>&b"_qs, u"<a"_qs, u"&lt;a<b>&gt;&amp;b</b>"_qs },
        { u"A\"<b>x"_qs, u"a"_qs, u"A<b>&quot;&lt;b&gt;x</b>"_qs },
        { u"Mayer <x>"_qs, u"mü"_qs, u"Mayer &lt;x&gt;"_qs },
        { u"abc"_qs, u""_qs, u"abc"_qs },
    };
    // The fourth row does not start with the typed text and is only escaped, and an empty typed
    // text gives no bold part.
    for (const Case& c : cases)
        EXPECT_EQ(SuggestionRowHtml(c.text, c.typed), c.html) << c.text.toStdString();
}

} // namespace
