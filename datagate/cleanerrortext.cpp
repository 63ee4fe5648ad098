/*
 * Turns error messages into reply text, stripping engine marks from database engine errors only.
 */
#include "datagate/cleanerrortext.h"

#include "datagate/adsdatabaseerror.h"
#include "foundation/exception.h"

#include <QStringList>

namespace qn {

QString CleanErrorText(const QString& message, bool engineError)
{
    if (!engineError)
        return message;
    // Marks are removed case-insensitively in list order, so a longer mark listed before a shorter
    // one it contains goes whole.
    static const QStringList marks = {
        QStringLiteral("[iAnywhere Solutions]"), QStringLiteral("[Advantage SQL Engine]"),
        QStringLiteral("Advantage"), QStringLiteral("Query: Error"), QStringLiteral("AQE Error:"),
        QStringLiteral("State ="), QStringLiteral(";   NativeError ="),
    };
    QString text = message;
    for (const QString& mark : marks)
        text.remove(mark, Qt::CaseInsensitive);
    // Each pair of blanks becomes one "|", so four blanks give "||".
    text.replace(QStringLiteral("  "), QStringLiteral("|"));
    return QStringLiteral("Error: ") + text;
}

QString CleanErrorText(const std::exception& error)
{
    // Engine errors are tested before the general Exception type so they always get cleaned.
    if (const auto* engine = dynamic_cast<const EADSDatabaseError*>(&error))
        return CleanErrorText(engine->Message(), true);
    if (const auto* own = dynamic_cast<const Exception*>(&error))
        return own->message();
    return QString::fromUtf8(error.what());
}

} // namespace qn
