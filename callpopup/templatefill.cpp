/*
 * Builds the five tag values of a message row and fills them into a line template. RowTagValues
 * strips "<", ">" and a double quote from the row's texts, then escapes them for mini-HTML.
 * FillTemplate scans the template once, replaces each tag found in any case, and copies the rest.
 * Inserted values are never scanned again.
 */
#include "callpopup/templatefill.h"

#include "callpopup/messagerows.h"
#include "foundation/text/dateformat.h"
#include "foundation/text/minihtmlescape.h"

namespace qn {

const std::array<QString, kTemplateTagCount>& TemplateTags()
{
    static const std::array<QString, kTemplateTagCount> tags = {QStringLiteral("[CALLTO]"),
        QStringLiteral("[CALLFROM]"), QStringLiteral("[NAME]"), QStringLiteral("[TIME]"), QStringLiteral("[DATE]")};
    return tags;
}

QString StripTagChars(const QString& text)
{
    QString result = text;
    result.remove(u'<');
    result.remove(u'>');
    result.remove(u'"');
    return result;
}

std::array<QString, kTemplateTagCount> RowTagValues(const TMessageRows& rows, int row)
{
    auto clean = [](const QString& text) { return EscapeMiniHtml(StripTagChars(text)); };
    const QString subject = StripTagChars(rows.Text(row, QStringLiteral("MSGSUBJECT"))).trimmed();
    const QString name = clean(rows.Text(row, QStringLiteral("ANAME")));
    const double date = rows.Number(row, QStringLiteral("DATE"));
    return {
        clean(rows.Text(row, QStringLiteral("MSGACCOUNT"))),
        clean(rows.Text(row, QStringLiteral("MSGFROM"))),
        subject.isEmpty() ? name : EscapeMiniHtml(subject) + QStringLiteral("<BR>") + name,
        date > 0 ? FormatDateTime(QStringLiteral("hh:nn"), date) : QString(),
        date > 0 ? FormatDateTime(QStringLiteral("d.mmm"), date) : QString(),
    };
}

QString FillTemplate(const QString& templ, const std::array<QString, kTemplateTagCount>& values)
{
    QString result;
    result.reserve(templ.size() + 64);
    qsizetype pos = 0;
    while (pos < templ.size()) {
        const qsizetype open = templ.indexOf(u'[', pos);
        if (open < 0)
            break;
        result += QStringView(templ).mid(pos, open - pos);
        pos = open + 1;
        // The "[" is copied at once and chopped again on a match; an unknown one like "[X]" stays,
        // and the scan goes on just after it.
        result += u'[';
        for (int t = 0; t < kTemplateTagCount; ++t) {
            const QString& tag = TemplateTags()[t];
            if (QStringView(templ).mid(open, tag.size()).compare(tag, Qt::CaseInsensitive) == 0) {
                result.chop(1);
                result += values[t];
                pos = open + tag.size();
                break;
            }
        }
    }
    result += QStringView(templ).mid(pos);
    return result;
}

} // namespace qn
