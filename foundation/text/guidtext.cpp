/*
 * Makes random GUIDs through QUuid, and time-ordered ones whose first six bytes are a big-endian
 * millisecond stamp over random bytes.
 */
#include "foundation/text/guidtext.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace qn {

QString NewGUIDHex()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

QUuid CreateSequentialGUID()
{
    return CreateSequentialGUID(QDateTime::currentMSecsSinceEpoch());
}

QUuid CreateSequentialGUID(qint64 msecsSinceEpoch)
{
    QByteArray bytes(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 4);
    // Keeps the low 48 bits; k = 0 writes the highest byte first, so byte order follows numeric
    // order.
    const quint64 stamp = quint64(msecsSinceEpoch) & 0xFFFFFFFFFFFFull;
    for (int k = 0; k < 6; ++k)
        bytes[k] = char(stamp >> (8 * (5 - k)));
    bytes[6] = char((bytes[6] & 0x0F) | 0x70); // version 7
    bytes[8] = char((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return QUuid::fromRfc4122(bytes);
}

} // namespace qn
