#include "linehub/calls/callnoteparts.h"

#include "linehub/calls/gmimenotewriter.h"
#include "linehub/calls/plainnotewriter.h"

#include <QRandomGenerator>

#include <array>

namespace qn {

QByteArray NewNoteBoundary()
{
    std::array<quint32, 4> random {};
    QRandomGenerator::system()->fillRange(random.data(), random.size());
    // 15 bytes make 20 base64 characters without padding.
    return QByteArrayLiteral("=-") + QByteArray(reinterpret_cast<const char*>(random.data()), 15).toBase64();
}

QByteArray WriteNote(const TCallNoteParts& parts)
{
    if (std::optional<QByteArray> plain = WritePlainNote(parts))
        return *std::move(plain);
    return WriteNoteWithGMime(parts);
}

} // namespace qn
