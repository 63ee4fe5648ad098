#include "uikit/dragimage/htmlspecials.h"

#include "foundation/text/textutils.h"

#include <QRegularExpression>

namespace qn {

QString HtmlEscapeSpecials(const QString& text)
{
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
    static const QRegularExpression kEuro(QStringLiteral("\\beuro\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // Most texts hold none of them: each is looked for before the text is rebuilt. The signs
    // have no letters, so a plain search finds what a search ignoring case finds.
    QString escaped = text;
    for (const auto& [sign, entity] : kSigns) {
        if (escaped.contains(sign))
            ReplaceAllIgnoreCase(escaped, sign, entity);
    }
    if (escaped.contains(QStringLiteral("euro"), Qt::CaseInsensitive))
        escaped.replace(kEuro, QStringLiteral("&euro;"));
    return escaped;
}

} // namespace qn
