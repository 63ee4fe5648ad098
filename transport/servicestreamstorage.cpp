/*
 * Builds and parses the container of service streams: a 32-bit item count, a 32-bit header size,
 * the header as CR LF lines, then each item as its parts, each a 32-bit little-endian size and its
 * bytes. SaveToStream measures the whole container against kMaxServiceStreamSize before writing.
 * LoadItems checks every size read from the wire through CheckedSize and throws EBadStream on a
 * bad one. It either unpacks each item or, in raw mode, keeps only the service name and the item's
 * exact bytes.
 */
#include "transport/servicestreamstorage.h"

#include "transport/bytecursor.h"
#include "transport/ebadstream.h"
#include "transport/littleendian.h"
#include "transport/textlines.h"

namespace qn {

namespace {
// The count and header size fields alone: a container of at most this many bytes holds neither
// header nor items.
constexpr qsizetype kEmptyContainerSize = 8;

// A size field from the wire: refused when over the limit, negative or past the end.
qsizetype CheckedSize(TByteCursor& cursor, bool checkLimit)
{
    const qint32 size = cursor.ReadInt32();
    if ((checkLimit && size > kMaxServiceStreamSize) || size < 0 || size > cursor.Remaining())
        throw EBadStream::WrongSize(size);
    return size;
}
} // namespace

TServiceStream& TCustomServiceStreamStorage::AddItem()
{
    return AddExisting(std::make_unique<TServiceStream>());
}

TServiceStream& TCustomServiceStreamStorage::AddExisting(std::unique_ptr<TServiceStream> item)
{
    m_items.push_back(std::move(item));
    // Items live on the heap, so the returned reference stays valid when the vector grows.
    return *m_items.back();
}

QByteArray TCustomServiceStreamStorage::HeadBytes() const
{
    QByteArray bytes;
    const QByteArray header = LinesToAnsiText(m_header);
    AppendInt32LE(bytes, static_cast<qint32>(m_items.size()));
    AppendInt32LE(bytes, static_cast<qint32>(header.size()));
    // Example: header lines {"A"} give "A\r\n", so the head is 4 + 4 + 3 = 11 bytes.
    return bytes + header;
}

void TCustomServiceStreamStorage::SaveToStream(QByteArray& target) const
{
    QByteArray bytes = HeadBytes();
    qint64 total = bytes.size();
    for (const auto& item : m_items) {
        for (int i = 0; i < TServiceStream::kPartCount; ++i) {
            const qint64 size = item->GetPart(i).size();
            if (size > kMaxServiceStreamSize)
                throw EBadStream::WrongSize(size);
            total += 4 + size;
        }
    }
    // All sizes are summed before any byte is written, so a throw leaves target as it was.
    if (total > kMaxServiceStreamSize)
        throw EBadStream::WrongSize(total);
    bytes.reserve(total);
    for (const auto& item : m_items)
        item->WritePartsToStream(bytes);
    target = bytes;
}

void TCustomServiceStreamStorage::LoadItems(QByteArrayView bytes, bool checkPartSize, bool raw)
{
    if (bytes.size() > kMaxServiceStreamSize)
        throw EBadStream::WrongSize(bytes.size());
    // Recorded before the empty check, so a container without items still reports its size.
    m_lastSize = bytes.size();
    if (bytes.size() <= kEmptyContainerSize)
        return;
    TByteCursor cursor(bytes);
    const qint32 count = cursor.ReadInt32();
    if (count < 0)
        throw EBadStream::WrongSize(count);
    if (cursor.Remaining() > 4)
        m_header = AnsiTextToLines(cursor.Take(CheckedSize(cursor, true)));
    // An item needs at least one size field: a count beyond the bytes makes no items.
    for (qint32 i = 0; i < count && cursor.Remaining() >= 4; ++i) {
        auto item = std::make_unique<TServiceStream>();
        const qsizetype start = cursor.Position();
        // Fewer than four bytes left ends the item early; its later parts stay empty.
        for (int part = 0; part < TServiceStream::kPartCount && cursor.Remaining() >= 4; ++part) {
            const QByteArrayView bytesOfPart = cursor.Take(CheckedSize(cursor, checkPartSize));
            // In raw mode only the service name is kept as a part; the other parts reach the item
            // only through the raw block.
            if (!raw || part == TServiceStream::ServiceNamePart)
                item->GetPart(part) = bytesOfPart.toByteArray();
        }
        if (raw)
            item->SetRawBlock(bytes.sliced(start, cursor.Position() - start).toByteArray());
        else
            item->UnpackParts();
        AddExisting(std::move(item));
    }
}

void TCustomServiceStreamStorage::LoadFromBuffer(QByteArrayView bytes)
{
    LoadItems(bytes, true, false);
}

} // namespace qn
