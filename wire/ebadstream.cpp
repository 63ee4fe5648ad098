/*
 * Builds the errors for a damaged service container: a wrong size and too many entries, each with
 * its German text and a number grouped by FormatFloat's "#," pattern. IsWrongSize recognizes a
 * WrongSize error by the text prefix both share.
 */
#include "wire/ebadstream.h"

#include "foundation/text/floatformat.h"

namespace qn {

namespace {

// WrongSize and IsWrongSize both take the prefix from here, so a text change reaches both.
QString WrongSizeText()
{
    return QStringLiteral("Daten beschädigt: Falsche Größe=");
}

} // namespace

EBadStream EBadStream::WrongSize(qint64 size)
{
    return EBadStream(WrongSizeText() + FormatFloat(QStringLiteral("#,"), size));
}

bool EBadStream::IsWrongSize(const QString& text)
{
    return text.startsWith(WrongSizeText());
}

EBadStream EBadStream::TooMany(qint64 count)
{
    return EBadStream(QStringLiteral("Daten beschädigt: Zu viele Einträge=") + FormatFloat(QStringLiteral("#,"), count));
}

} // namespace qn
