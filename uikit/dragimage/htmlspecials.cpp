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
    QString escaped = text;
    for (const auto& [sign, entity] : kSigns)
        ReplaceAllIgnoreCase(escaped, sign, entity);
    escaped.replace(kEuro, QStringLiteral("&euro;"));
    return escaped;
}

} // namespace qn
