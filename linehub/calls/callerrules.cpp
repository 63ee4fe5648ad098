/*
 * Finds the caller rule for a number among lines of the form pattern=name=flags: the first line
 * whose pattern matches, exactly or by a starred prefix, becomes the rule, and its name can be
 * shown with line breaks.
 */
#include "linehub/calls/callerrules.h"

namespace qn {

QString TCallerRule::DisplayName() const
{
    QString text = name;
    text.replace(QStringLiteral("<br>"), QStringLiteral("\r\n"), Qt::CaseInsensitive);
    text.replace(QLatin1Char('%'), QStringLiteral("\r\n"));
    return text;
}

bool MatchCallerPattern(const QString& pattern, const QString& number)
{
    if (pattern == number)
        return true;
    // "03*" matches "0301"; "3*" is only two characters, so it matches nothing but the text "3*"
    // itself.
    return pattern.size() > 2 && pattern.endsWith(QLatin1Char('*')) && number.startsWith(pattern.chopped(1));
}

std::optional<TCallerRule> FindCallerRule(const QStringList& rules, const QString& number)
{
    for (const QString& line : rules) {
        // A name that holds "=" splits the line into more than three parts, so that line is
        // skipped.
        const QStringList parts = line.split(QLatin1Char('='));
        if (parts.size() != 3)
            continue;
        if (MatchCallerPattern(parts.at(0), number))
            return TCallerRule {parts.at(0), parts.at(1), parts.at(2)};
    }
    return std::nullopt;
}

} // namespace qn
