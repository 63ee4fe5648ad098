/*
 * Reads and writes service containers, a count, a header and items of five size-prefixed parts,
 * while bounding what a read can allocate. LoadItems checks the whole size, the item count and the
 * header, then reads items with ReadItem while size fields remain. It adds up each item's
 * EntryCount and stops when the total passes the cap. SaveToStream computes the total size before
 * writing anything. LoadSingleItem applies the same checks to one item as if it were the only item
 * of a container.
 */
#include "wire/servicestreamstorage.h"

#include "foundation/text/win1252.h"
#include "wire/bytereader.h"
#include "wire/ebadstream.h"
#include "wire/littleendian.h"

namespace qn {

namespace {
// The item count and header length fields, 4 bytes each.
constexpr qsizetype kEmptyContainerSize = 8;

// Callers make sure the 4 bytes of the field are there.
qint32 ReadInt32(TByteReader& reader)
{
    quint32 value = 0;
    reader.u32(&value);
    return static_cast<qint32>(value);
}

// A size field from the wire: refused when over the limit, negative or past the end.
qsizetype CheckedSize(TByteReader& reader, bool checkLimit)
{
    // A negative size is refused before it is compared with remaining(), so a size such as -1 can
    // never pass as a small positive length.
    const qint32 size = ReadInt32(reader);
    if ((checkLimit && size > kMaxServiceStreamSize) || size < 0 || size > reader.remaining())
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
    return *m_items.back();
}

QByteArray TCustomServiceStreamStorage::HeadBytes() const
{
    QByteArray bytes;
    const QByteArray header = Win1252::encode(m_header.Text());
    AppendInt32LE(bytes, static_cast<qint32>(m_items.size()));
    AppendInt32LE(bytes, static_cast<qint32>(header.size()));
    return bytes + header;
}

void TCustomServiceStreamStorage::SaveToStream(QByteArray& target) const
{
    QByteArray bytes = HeadBytes();
    // Every part adds its 4-byte size field to the total, so the check matches what a reader would
    // count.
    qint64 total = bytes.size();
    for (const auto& item : m_items) {
        for (int i = 0; i < TServiceStream::kPartCount; ++i) {
            const qint64 size = item->GetPart(i).size();
            if (size > kMaxServiceStreamSize)
                throw EBadStream::WrongSize(size);
            total += 4 + size;
        }
    }
    if (total > kMaxServiceStreamSize)
        throw EBadStream::WrongSize(total);
    bytes.reserve(total);
    for (const auto& item : m_items)
        item->WritePartsToStream(bytes);
    // target is assigned only after every check has passed, so a refused save leaves it as it was.
    target = bytes;
}

void TCustomServiceStreamStorage::LoadItems(const QByteArray& bytes, bool checkPartSize, bool raw)
{
    if (bytes.size() > kMaxServiceStreamSize)
        throw EBadStream::WrongSize(bytes.size());
    // Recorded before the empty-container return, so LastSize also reports inputs of 8 bytes or
    // fewer.
    m_lastSize = bytes.size();
    if (bytes.size() <= kEmptyContainerSize)
        return;
    TByteReader reader(bytes);
    const qint32 count = ReadInt32(reader);
    if (count < 0)
        throw EBadStream::WrongSize(count);
    if (count > kMaxServiceItems)
        throw EBadStream::TooMany(count);
    if (reader.remaining() > 4)
        m_header.SetText(Win1252::decode(reader.raw(CheckedSize(reader, true))));
    qint64 entries = 0;
    // An item needs at least one size field: a count beyond the bytes makes no items.
    for (qint32 i = 0; i < count && reader.remaining() >= 4; ++i) {
        std::unique_ptr<TServiceStream> item = ReadItem(reader, checkPartSize, raw);
        // Entries add up across items; the item that passes the cap is never added, but the items
        // before it stay in m_items.
        entries += item->EntryCount();
        if (entries > kMaxServiceEntries)
            throw EBadStream::TooMany(entries);
        AddExisting(std::move(item));
    }
}

std::unique_ptr<TServiceStream> TCustomServiceStreamStorage::ReadItem(TByteReader& reader, bool checkPartSize, bool raw)
{
    auto item = std::make_unique<TServiceStream>();
    const qsizetype start = reader.position();
    // A part is read only while a 4-byte size field remains, so a buffer ending inside an item
    // leaves its later parts empty.
    for (int part = 0; part < TServiceStream::kPartCount && reader.remaining() >= 4; ++part) {
        const qsizetype size = CheckedSize(reader, checkPartSize);
        // In raw mode only part 0 is copied out; the other parts are skipped and live only in the
        // raw block.
        if (!raw || part == TServiceStream::ServiceNamePart)
            item->GetPart(part) = reader.raw(size);
        else
            reader.skip(size);
    }
    // The raw block owns its bytes (or shares the caller's refcounted storage): the caller's
    // bytes need not outlive the container.
    if (raw)
        item->SetRawBlock(reader.since(start));
    else
        item->UnpackParts();
    return item;
}

void TCustomServiceStreamStorage::LoadFromBuffer(QByteArrayView bytes)
{
    // fromRawData wraps the view without copying; the items keep their own bytes, as ReadItem
    // notes.
    LoadItems(QByteArray::fromRawData(bytes.data(), bytes.size()), true, false);
}

void TCustomServiceStreamStorage::LoadFromBuffer(const QByteArray& bytes)
{
    LoadItems(bytes, true, false);
}

TServiceStream TCustomServiceStreamStorage::LoadSingleItem(const QByteArray& itemBytes)
{
    // As a container of one item with an empty header in front would read.
    constexpr qsizetype kHeadBytes = 8;
    // The 8 head bytes are counted so that a lone item hits the same limit it would inside a
    // container.
    if (itemBytes.size() + kHeadBytes > kMaxServiceStreamSize)
        throw EBadStream::WrongSize(itemBytes.size() + kHeadBytes);
    TByteReader reader(itemBytes);
    // Fewer than 4 bytes hold no size field; a container would read no item here, which is
    // reported as an incomplete item.
    if (reader.remaining() < 4)
        throw EBadStream(QStringLiteral("Daten beschädigt: Eintrag unvollständig"));
    std::unique_ptr<TServiceStream> item = ReadItem(reader, true, false);
    if (item->EntryCount() > kMaxServiceEntries)
        throw EBadStream::TooMany(item->EntryCount());
    // The item is moved out of its unique_ptr so the caller gets it by value.
    return std::move(*item);
}

} // namespace qn
