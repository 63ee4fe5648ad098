/*
 * Computes the ELF hash over bytes, over a text's Windows-1252 bytes, or over the upper-case text
 * of a fresh GUID.
 */
#include "wire/hashtext.h"

#include "foundation/text/win1252.h"

#include <QUuid>

namespace qn {

qint32 HashText(const QByteArray& bytes)
{
    quint32 h = 0;
    for (const char c : bytes) {
        h = (h << 4) + static_cast<quint8>(c);
        const quint32 g = h & 0xF0000000u;
        // The top nibble is folded into bits 4..7 and then cleared, so h stays within 28 bits and
        // the cast never gives a negative number.
        if (g != 0)
            h ^= g >> 24;
        h &= ~g;
    }
    return static_cast<qint32>(h);
}

qint32 HashText(const QString& text)
{
    return HashText(Win1252::encode(text));
}

qint32 HashOfNewGuid()
{
    // A GUID text holds only hex digits and dashes, so toLatin1 keeps every character.
    return HashText(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1());
}

} // namespace qn
