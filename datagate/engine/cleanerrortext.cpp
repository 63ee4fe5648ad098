/*
 * Turns a database engine's error message into reply text: it deletes known vendor and status
 * marks in any case, turns each pair of blanks into "|" and puts "Error: " in front. Any other
 * message is returned unchanged.
 */
#include "datagate/engine/cleanerrortext.h"

#include <QStringList>

namespace qn {

QString CleanErrorText(const QString& message, bool engineError)
{
    if (!engineError)
        return message;
    static const QStringList marks = {
        QStringLiteral("[iAnywhere Solutions]"), QStringLiteral("[Advantage SQL Engine]"),
        QStringLiteral("Advantage"), QStringLiteral("Query: Error"), QStringLiteral("AQE Error:"),
        QStringLiteral("State ="), QStringLiteral(";   NativeError ="),
    };
    QString text = message;
    // The bracketed marks are removed before the bare vendor word inside them; otherwise their
    // brackets and the rest of the text would remain.
    for (const QString& mark : marks)
        text.remove(mark, Qt::CaseInsensitive);
    // Pairs are replaced left to right without overlap, so four blanks give "||" and three give "|
    // ".
    text.replace(QStringLiteral("  "), QStringLiteral("|"));
    return QStringLiteral("Error: ") + text;
}

} // namespace qn
