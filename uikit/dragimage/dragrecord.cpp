/*
 * Builds and reads the fixed 64177-byte drag block and offers it in, or takes it from, QMimeData
 * under a MIME type of its own. SetDragRecord and DragRecordOf only wrap WriteDragRecord and
 * ReadDragRecord around the MIME format.
 */
#include "uikit/dragimage/dragrecord.h"

#include "foundation/text/win1252.h"

#include <QMimeData>

namespace qn {

std::optional<QByteArray> WriteDragRecord(const QString& name, QByteArrayView stream)
{
    // Up to 64001 bytes are accepted; a longer stream is refused rather than cut.
    if (stream.size() > kDragRecordStreamSize)
        return std::nullopt;
    // The block starts all zeros, so the name padding, the stream padding and the tail stay zero.
    QByteArray block(kDragRecordSize, '\0');
    // The name is cut to 21 bytes after encoding, so it can never run into the stream at offset
    // 21.
    const QByteArray nameBytes = Win1252::encode(name).left(kDragRecordNameSize);
    std::copy(nameBytes.begin(), nameBytes.end(), block.begin());
    std::copy(stream.begin(), stream.end(), block.begin() + kDragRecordStreamOffset);
    return block;
}

std::optional<TDragRecord> ReadDragRecord(QByteArrayView block)
{
    if (block.size() < kDragRecordSize)
        return std::nullopt;
    QByteArrayView name = block.first(kDragRecordNameSize);
    // Any byte up to 0x20 counts: zero bytes, blanks, tabs and control characters. Bytes from 0x80
    // up stay.
    auto trimmed = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!name.isEmpty() && trimmed(name.front()))
        name = name.sliced(1);
    while (!name.isEmpty() && trimmed(name.back()))
        name.chop(1);
    // Only bytes 21 to 64021 are taken as the stream, so the 155-byte tail and anything after the
    // block are ignored.
    return TDragRecord {Win1252::decode(name), block.sliced(kDragRecordStreamOffset, kDragRecordStreamSize).toByteArray()};
}

bool SetDragRecord(QMimeData& data, const QString& name, QByteArrayView stream)
{
    const std::optional<QByteArray> block = WriteDragRecord(name, stream);
    if (!block)
        return false;
    data.setData(QLatin1StringView(kDragRecordMimeType), *block);
    return true;
}

std::optional<TDragRecord> DragRecordOf(const QMimeData& data)
{
    if (!data.hasFormat(QLatin1StringView(kDragRecordMimeType)))
        return std::nullopt;
    return ReadDragRecord(data.data(QLatin1StringView(kDragRecordMimeType)));
}

} // namespace qn
