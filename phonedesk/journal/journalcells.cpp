/*
 * Builds the mini-HTML text of the journal grid's number and date cells.
 */
#include "phonedesk/journal/journalcells.h"

#include "foundation/text/dateformat.h"
#include "foundation/text/minihtmlescape.h"

#include <algorithm>

namespace qn {

QString FormatGroupCell(const QString& text)
{
    // all_of is true on an empty string, so "" takes the digit path and returns "". The grey
    // branch opens a FONT tag and escapes the text.
    if (!std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return QStringLiteral("<FONT color=\"#C0C0C0\">") + EscapeMiniHtml(text);
    QString grouped;
    for (qsizetype i = 0; i < text.size(); ++i) {
        grouped += text.at(i);
        // A blank follows every sixth digit: "030123456789" gives "030123 456789 " with a trailing
        // blank, and "0301234" gives "030123 4".
        if ((i + 1) % 6 == 0)
            grouped += u' ';
    }
    return grouped;
}

QString FormatDateTimeCell(TDateTime value, TDateTime now)
{
    // An invalid value, such as 1e13 in the test, gives an empty cell.
    if (!IsValidDateTime(value))
        return {};
    const TDateTime day = DateOf(value);
    const TDateTime today = DateOf(now);
    QString format = QStringLiteral("ddd dd.mm.yy");
    // Only the dates are compared, so the time of day never changes the label.
    if (day == today)
        format = QStringLiteral("\"Heute\" dd.mm.yy");
    else if (day == today - 1)
        format = QStringLiteral("\"Gestern\" dd.mm.yy");
    const QString cell =
        FormatDateTime(format, value) + QStringLiteral("<b><br>") + FormatDateTime(QStringLiteral("hh:nn"), value);
    // Red needs the same day and the same hour: against 14:30, a call at 14:05 is red and one at
    // 13:59:59 is not.
    if (day == today && DecodeTime(value).hour == DecodeTime(now).hour)
        return QStringLiteral("<FONT color=\"#FF0000\">") + cell + QStringLiteral("</FONT>");
    return cell;
}

} // namespace qn
