/*
 * Turns special signs into HTML entities for the mini-HTML renderer. A quick scan first decides
 * whether anything may need replacing and returns the text unchanged when nothing does. Otherwise
 * the fixed sign-and-entity pairs are replaced, then the whole word "euro" in any letter case
 * becomes &euro; through a regular expression.
 */
#include "uikit/dragimage/htmlspecials.h"

#include "foundation/text/textutils.h"

#include <QRegularExpression>

namespace qn {

namespace {

// Whether the text holds anything below to replace, found in one pass: most texts hold none.
bool HoldsSpecials(const QString& text)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        switch (text[i].unicode()) {
        case u'&':
        case u'"':
            // "&" and a double quote count only with a blank on each side, like the " & " pairs
            // replaced below; "A&B" and a quote at the start of the text do not count.
            if (i > 0 && i + 1 < size && text[i - 1] == u' ' && text[i + 1] == u' ')
                return true;
            break;
        case 0x00A7:
        case 0x2030:
        case 0x00AE:
        case 0x00A9:
        case 0x00B6:
        case 0x2122:
            return true;
        case u'e':
        case u'E':
            // mid is cut short at the end of the text, so a final "eur" does not match. "Europa"
            // is also flagged here; the word-bound expression later leaves it unchanged.
            if (QStringView(text).mid(i, 4).compare(u"euro", Qt::CaseInsensitive) == 0)
                return true;
            break;
        default:
            break;
        }
    }
    return false;
}

} // namespace

QString HtmlEscapeSpecials(const QString& text)
{
    if (!HoldsSpecials(text))
        return text;
    static const std::pair<QString, QString> kSigns[] = {
        {QStringLiteral(" & "), QStringLiteral(" &amp; ")},
        {QStringLiteral(" \" "), QStringLiteral(" &quot; ")},
        {QStringLiteral("\u00A7"), QStringLiteral("&sect;")},
        {QStringLiteral("\u2030"), QStringLiteral("&permil;")},
        {QStringLiteral("\u00AE"), QStringLiteral("&reg;")},
        {QStringLiteral("\u00A9"), QStringLiteral("&copy;")},
        {QStringLiteral("\u00B6"), QStringLiteral("&para;")},
        {QStringLiteral("\u2122"), QStringLiteral("&trade;")},
    };
    // With Unicode properties, \b treats letters such as ü as word characters. A hyphen is a
    // boundary, so "Euro-Preis" matches; "euros" does not.
    static const QRegularExpression kEuro(QStringLiteral("\\beuro\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // The signs have no letters, so a plain search finds what a search ignoring case finds.
    QString escaped = text;
    for (const auto& [sign, entity] : kSigns) {
        // A sign that does not occur is skipped without a replace pass.
        if (escaped.contains(sign))
            ReplaceAllIgnoreCase(escaped, sign, entity);
    }
    // A cheap substring test, ignoring case, runs before the regular expression.
    if (escaped.contains(QStringLiteral("euro"), Qt::CaseInsensitive))
        escaped.replace(kEuro, QStringLiteral("&euro;"));
    return escaped;
}

} // namespace qn
