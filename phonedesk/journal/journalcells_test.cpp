/*
 * Tests the grid's cell formatters and the row templates. The tests cover grouping of digit
 * strings, the grey escaped fallback, naming a day relative to a fixed now, the red current hour,
 * and the table that maps font size to template sizes and indents.
 */
#include "phonedesk/journal/journalcells.h"
#include "phonedesk/journal/journaltemplates.h"

#include <gtest/gtest.h>

namespace {

using namespace qn;

TEST(JournalCells, NumbersGroupBySixAndOthersShowGreyAndEscaped)
{
    // Each pair is an input text and the exact expected cell. The cases cover a 12-digit number, a
    // number with a remainder after one group, one shorter than a group, an empty string, a plus
    // sign and markup that must be escaped.
    const std::pair<const char*, const char*> cases[] = {
        { "030123456789", "030123 456789 " },
        { "0301234", "030123 4" },
        { "03012", "03012" },
        { "", "" },
        { "+4930123456", "<FONT color=\"#C0C0C0\">+4930123456" },
        { "Anna <b>", "<FONT color=\"#C0C0C0\">Anna &lt;b&gt;" },
    };
    for (const auto& [text, cell] : cases)
        EXPECT_EQ(FormatGroupCell(QString::fromUtf8(text)), QString::fromUtf8(cell)) << text;
}

TEST(JournalCells, DatesNameTodayAndYesterdayAndMarkTheCurrentHour)
{
    // Wednesday 16.12.2026, 14:30.
    const TDateTime now = EncodeDateTime(2026, 12, 16, 14, 30, 0, 0);
    // With now at 14:30, the cases check the red same-hour cell, the previous hour, today's
    // midnight, both ends of yesterday and a plain weekday shown as "Mo".
    const struct {
        TDateTime value;
        const char* cell;
    } cases[] = {
        { EncodeDateTime(2026, 12, 16, 14, 5, 0, 0), "<FONT color=\"#FF0000\">Heute 16.12.26<b><br>14:05</FONT>" },
        { EncodeDateTime(2026, 12, 16, 13, 59, 59, 0), "Heute 16.12.26<b><br>13:59" },
        { EncodeDateTime(2026, 12, 16, 0, 0, 0, 0), "Heute 16.12.26<b><br>00:00" },
        { EncodeDateTime(2026, 12, 15, 23, 59, 59, 0), "Gestern 15.12.26<b><br>23:59" },
        { EncodeDateTime(2026, 12, 15, 14, 10, 0, 0), "Gestern 15.12.26<b><br>14:10" },
        { EncodeDateTime(2026, 12, 14, 9, 0, 0, 0), "Mo 14.12.26<b><br>09:00" },
        { 1e13, "" }, // a DATE from outside that is no date shows nothing
        { 1e20, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTimeCell(c.value, now), QLatin1String(c.cell)) << c.cell;
}

TEST(JournalCells, RowTemplateFollowsTheFontSize)
{
    // Font sizes 11, 13 and 15 all expect the same numbers, while sizes 8 to 10 each step their
    // own values.
    const struct {
        int fontSize;
        const char* parts; // name size, number size, indents
    } cases[] = {
        { 8, "9 8 10 12" }, { 9, "10 9 12 15" }, { 10, "11 10 15 18" }, { 11, "14 10 20 22" }, { 13, "14 10 20 22" },
        { 15, "14 10 20 22" },
    };
    for (const auto& c : cases) {
        const QStringList n = QString::fromLatin1(c.parts).split(u' ');
        const QString row = JournalRowTemplate(c.fontSize);
        // Only the template's start, one inner part and its end are checked, not the whole string.
        EXPECT_TRUE(row.startsWith(u"<FONT  color=\"#000099FF\" size=\"%1\" face=\"Tahoma\"><B>[ANAME]</FONT><BR></B>"_qs.arg(n[0])))
            << c.fontSize;
        EXPECT_TRUE(row.contains(u"size=\"%1\" face=\"Tahoma\"><IND x=\"%2\"><b>[MSGFROM]</b>"_qs.arg(n[1], n[2]))) << c.fontSize;
        EXPECT_TRUE(row.endsWith(u"<IND x=\"%1\"><FONT color=\"#808080\">[DATE]</Font>"_qs.arg(n[3]))) << c.fontSize;
    }
    // Sizes 7 and 16 lie outside the supported range and give an empty template.
    EXPECT_TRUE(JournalRowTemplate(7).isEmpty());
    EXPECT_TRUE(JournalRowTemplate(16).isEmpty());
    // The drag template is the size-12 row with the font sizes 14 and 10 replaced by 2 and 1.
    EXPECT_EQ(JournalDragTemplate(), JournalRowTemplate(12).replace(u"size=\"14\""_qs, u"size=\"2\""_qs).replace(u"size=\"10\""_qs, u"size=\"1\""_qs));
}

} // namespace
