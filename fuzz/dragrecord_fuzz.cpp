// Any bytes as a drag record: a block shorter than the record is refused, any other reads to
// a name of at most 21 characters without blanks at its ends and the whole 64001-byte stream,
// and writing that back gives the same stream.
#include "uikit/dragimage/dragrecord.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Short inputs grow to a whole record so that the reader's main path is reached.
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (!bytes.isEmpty() && bytes.front() == 'R')
        bytes.append(QByteArray(qn::kDragRecordSize, '\0'));
    const std::optional<qn::TDragRecord> record = qn::ReadDragRecord(bytes);
    if (record.has_value() != (bytes.size() >= qn::kDragRecordSize))
        __builtin_trap();
    if (!record)
        return 0;
    if (record->name.size() > qn::kDragRecordNameSize || record->stream.size() != qn::kDragRecordStreamSize)
        __builtin_trap();
    if (!record->name.isEmpty() && (record->name.front() <= u' ' || record->name.back() <= u' '))
        __builtin_trap();
    const std::optional<QByteArray> again = qn::WriteDragRecord(record->name, record->stream);
    if (!again || again->size() != qn::kDragRecordSize)
        __builtin_trap();
    if (again->sliced(qn::kDragRecordStreamOffset, qn::kDragRecordStreamSize)
        != bytes.sliced(qn::kDragRecordStreamOffset, qn::kDragRecordStreamSize))
        __builtin_trap();
    return 0;
}
