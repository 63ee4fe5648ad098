#include "wire/ebadstream.h"

#include "foundation/text/floatformat.h"

namespace qn {

EBadStream EBadStream::WrongSize(qint64 size)
{
    return EBadStream(QStringLiteral("Daten beschädigt: Falsche Größe=") + FormatFloat(QStringLiteral("#,"), size));
}

EBadStream EBadStream::TooMany(qint64 count)
{
    return EBadStream(QStringLiteral("Daten beschädigt: Zu viele Einträge=") + FormatFloat(QStringLiteral("#,"), count));
}

} // namespace qn
