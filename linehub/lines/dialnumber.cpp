/*
 * Turns a locale's calling code into a "+" prefix, and a typed number into the text to dial.
 * GetOwnCountryPrefix supplies the second argument of NormalizeDialNumber. The normaliser keeps
 * digits and "+", rewrites the own prefix to "0" and any other leading "+" to "00", then puts the
 * outside-line prefix in front.
 */
#include "linehub/lines/dialnumber.h"

#include <algorithm>

namespace qn {

QString GetOwnCountryPrefix(const QString& localeCallingCode)
{
    const QString code = localeCallingCode.trimmed();
    bool ok = false;
    const int value = code.toInt(&ok);
    // toInt alone would accept a sign such as "-7", so the code must also be one to three ASCII
    // digits.
    const bool digitsOnly = !code.isEmpty() && code.size() <= 3
        && std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!ok || !digitsOnly || value <= 0)
        return QStringLiteral("+49");
    // Built from the parsed value, so leading zeros vanish: "049" gives "+49".
    return QLatin1Char('+') + QString::number(value);
}

QString NormalizeDialNumber(const QString& number, const QString& ownCountryPrefix,
                            const QString& outsideLinePrefix)
{
    static const QString kKept = QStringLiteral("0123456789+");
    // Up to the fifth character anything is skipped; later only separators are.
    static const QString kSeparators = QStringLiteral("0123456789+)([]- ");
    constexpr int kFreeCharacters = 5;

    QString kept;
    for (int i = 0; i < number.size(); ++i) {
        const QChar c = number.at(i);
        if (i >= kFreeCharacters && !kSeparators.contains(c))
            break;
        if (kKept.contains(c))
            kept += c;
    }
    // The own prefix is tested before the general "+" rule; otherwise "+4930123" would become
    // "004930123" instead of "030123".
    if (!ownCountryPrefix.isEmpty() && kept.startsWith(ownCountryPrefix))
        kept = QLatin1Char('0') + kept.mid(ownCountryPrefix.size());
    if (kept.startsWith(QLatin1Char('+')))
        kept = QStringLiteral("00") + kept.mid(1);
    // "abcde" keeps nothing and returns empty here, instead of the bare outside-line prefix.
    if (!std::any_of(kept.begin(), kept.end(), [](QChar c) { return c.isDigit(); }))
        return {};
    return outsideLinePrefix + kept;
}

} // namespace qn
