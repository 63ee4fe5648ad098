/*
 * Reads a device in 64 KiB chunks until a read returns 0 or fails. The whole result is refused as
 * soon as the collected bytes would pass maxBytes.
 */
#include "callpopup/boundedread.h"

#include <QIODevice>

namespace qn {

std::optional<QByteArray> ReadWhole(QIODevice& device, qint64 maxBytes)
{
    QByteArray text;
    char chunk[64 * 1024];
    for (;;) {
        const qint64 got = device.read(chunk, sizeof chunk);
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return text;
        if (text.size() + got > maxBytes)
            return std::nullopt;
        text.append(chunk, got);
    }
}

} // namespace qn
