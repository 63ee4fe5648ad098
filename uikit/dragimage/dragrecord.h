#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

class QMimeData;

namespace qn {

// The fixed-size block that carries a named stream between the programs' drag and drop
// code: 21 bytes of name (Windows-1252, zero padded), 64001 bytes of stream (zero padded),
// 155 zero bytes; 64177 bytes in all. It travels as the drag format "CF_QNDragDropData",
// here under a MIME type of our own; the notifier's lines are "TMessageData".
inline constexpr int kDragRecordSize = 64177;
inline constexpr int kDragRecordNameSize = 21;
inline constexpr int kDragRecordStreamOffset = 21;
inline constexpr int kDragRecordStreamSize = 64001;
inline constexpr char kDragRecordMimeType[] = "application/x-qn-dragdropdata";
inline constexpr char kDragRecordFormatName[] = "CF_QNDragDropData";
inline constexpr char kMessageDataName[] = "TMessageData";

struct TDragRecord {
    QString name;
    QByteArray stream; // all 64001 bytes, padding included
};

// The block; none when the stream does not fit (it is never cut). A longer name is cut.
std::optional<QByteArray> WriteDragRecord(const QString& name, QByteArrayView stream);
// The name (zero bytes, blanks and control characters trimmed at both ends) and the stream;
// none for a block shorter than 64177 bytes. Bytes after the block are ignored.
std::optional<TDragRecord> ReadDragRecord(QByteArrayView block);

// Offers the record in the drag data; false, and nothing offered, when the stream does not fit.
bool SetDragRecord(QMimeData& data, const QString& name, QByteArrayView stream);
std::optional<TDragRecord> DragRecordOf(const QMimeData& data);

} // namespace qn
