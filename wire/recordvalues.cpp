/*
 * Packs records into shared byte blocks and reads them back lazily. TRecordPacker writes each
 * value as a kind byte followed by its bytes and remembers where each entry starts. EndRecord then
 * writes a table after the entries and returns a TRecordValues holding the block and the table's
 * offset. TRecordValues finds entries through TDirectory, which subtracts the stored distances
 * from the table's address, and it builds a QVariant only when a value is read. A change made
 * through List copies the values out and drops the block.
 */
#include "wire/recordvalues.h"

#include "foundation/text/win1252.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>

namespace qn {

namespace {

// The entry kinds, named short here.
enum TEntry : char {
    eNull = TRecordPacker::kNullEntry,
    eInteger = TRecordPacker::kIntegerEntry,
    eLargeint = TRecordPacker::kLargeintEntry,
    eFalse = TRecordPacker::kFalseEntry,
    eTrue = TRecordPacker::kTrueEntry,
    eFloat = TRecordPacker::kFloatEntry,
    eAnsiText = TRecordPacker::kAnsiTextEntry,
    eUtf16Text = TRecordPacker::kUtf16TextEntry,
    eBytes = TRecordPacker::kBytesEntry,
    eKept = TRecordPacker::kKeptEntry,
};

// Entries sit at arbitrary byte offsets, so values are read with memcpy rather than through a cast
// pointer, which would need alignment.
template <typename T> T Load(const char* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// A record's table, behind its entries: a header (count * 2, plus 1 when the distances take
// 4 bytes), then per value the distance back from the table to the value's entry.
struct TDirectory {
    const char* table;
    qsizetype count;
    bool wide;

    // For example, a header of 6 means 3 values with 2-byte distances, and a header of 7 means 3
    // values with 4-byte distances.
    explicit TDirectory(const char* at)
    {
        const quint32 header = Load<quint32>(at);
        table = at;
        count = static_cast<qsizetype>(header >> 1);
        wide = (header & 1) != 0;
    }
    // The distances follow the 4-byte header. If the table is at byte 40 and the entry at byte 10,
    // the stored distance is 30. Nothing checks i here, so callers must check it.
    const char* Entry(qsizetype i) const
    {
        const char* distances = table + sizeof(quint32);
        const quint32 back = wide ? Load<quint32>(distances + i * 4) : Load<quint16>(distances + i * 2);
        return table - back;
    }
};

// The units are copied in native order, which is the order AddUtf16Text and Add store them in.
QVariant TextOfUnits(const char* at, qsizetype units)
{
    QString text(units, Qt::Uninitialized);
    std::memcpy(text.data(), at, static_cast<size_t>(units) * sizeof(char16_t));
    return text;
}

} // namespace

TRecordValues::TRecordValues(std::shared_ptr<const TRecordBlock> block, quint32 directory)
    : m_block(std::move(block)), m_directory(directory)
{
}

qsizetype TRecordValues::size() const
{
    if (!IsPacked())
        return m_list.size();
    // The count comes from the table header, which is read again on every call.
    return TDirectory(m_block->bytes.get() + m_directory).count;
}

inline QVariant TRecordValues::EntryValue(const char* entry) const
{
    const char* data = entry + 1;
    switch (*entry) {
    case eInteger:
        return Load<qint32>(data);
    case eLargeint:
        return QVariant::fromValue<qlonglong>(Load<qint64>(data));
    case eFalse:
        return false;
    case eTrue:
        return true;
    case eFloat:
        return Load<double>(data);
    case eAnsiText:
        // The 4-byte length is followed by the Windows-1252 bytes, which are decoded on each read.
        return Win1252::decode(QByteArrayView(data + 4, Load<quint32>(data)));
    case eUtf16Text:
        return TextOfUnits(data + 4, Load<quint32>(data));
    case eBytes:
        return QByteArray(data + 4, Load<quint32>(data));
    case eKept:
        // The index points into the kept values that all records of this block share.
        return m_block->kept[static_cast<size_t>(Load<qint32>(data))];
    default:
        // Covers eNull and any unknown tag, both of which read as an invalid (null) QVariant.
        return {};
    }
}

QVariant TRecordValues::PackedValue(qsizetype i) const
{
    const TDirectory directory(m_block->bytes.get() + m_directory);
    // An index outside the record gives null, which is what value() promises.
    return i >= 0 && i < directory.count ? EntryValue(directory.Entry(i)) : QVariant();
}

namespace {

TValueKind KindOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return TValueKind::Null;
    case QMetaType::Int:
        return TValueKind::Integer;
    case QMetaType::LongLong:
        return TValueKind::Largeint;
    case QMetaType::Bool:
        return TValueKind::Boolean;
    case QMetaType::Double:
        return TValueKind::Float;
    case QMetaType::QString:
        // An empty string gets its own kind, matching KindOfEntry, where a zero length gives
        // EmptyText.
        return static_cast<const QString*>(value.constData())->isEmpty() ? TValueKind::EmptyText : TValueKind::Text;
    case QMetaType::QByteArray:
        return TValueKind::Bytes;
    default:
        return TValueKind::Other;
    }
}

// The kind of an entry; kept holds its block's kept values.
TValueKind KindOfEntry(const char* entry, const std::vector<QVariant>& kept)
{
    switch (*entry) {
    case eNull:
        return TValueKind::Null;
    case eInteger:
        return TValueKind::Integer;
    case eLargeint:
        return TValueKind::Largeint;
    case eFalse:
    case eTrue:
        return TValueKind::Boolean;
    case eFloat:
        return TValueKind::Float;
    case eAnsiText:
    case eUtf16Text:
        // Both text encodings store their length first, so a zero length means EmptyText without
        // decoding anything.
        return Load<quint32>(entry + 1) == 0 ? TValueKind::EmptyText : TValueKind::Text;
    case eBytes:
        return TValueKind::Bytes;
    case eKept:
        // A kept value is classified by its QVariant type, the same way as a list value.
        return KindOf(kept[static_cast<size_t>(Load<qint32>(entry + 1))]);
    default:
        return TValueKind::Other;
    }
}

} // namespace

inline TValueKind TRecordValues::EntryKind(const char* entry) const
{
    return KindOfEntry(entry, m_block->kept);
}

TValueKind TRecordValues::Kind(qsizetype i) const
{
    if (!IsPacked())
        return KindOf(m_list.at(i));
    // This assert guards only the packed case, because TDirectory::Entry does no bounds check.
    Q_ASSERT(i >= 0 && i < size());
    return EntryKind(TDirectory(m_block->bytes.get() + m_directory).Entry(i));
}

bool TRecordValues::HasKinds(const quint16* kinds, qsizetype count) const
{
    // kinds[i] is a bit mask of accepted kinds. For example, 0b110 accepts Integer (bit 1) and
    // Largeint (bit 2).
    const auto within = [kinds](qsizetype i, TValueKind kind) { return (kinds[i] >> int(kind) & 1) != 0; };
    if (!IsPacked()) {
        if (m_list.size() != count)
            return false;
        for (qsizetype i = 0; i < count; ++i) {
            if (!within(i, KindOf(m_list.at(i))))
                return false;
        }
        return true;
    }
    // The bit of each entry whose kind its first byte tells alone; 0 for texts and kept values.
    static constexpr auto kPlainBits = [] {
        const auto bit = [](TValueKind kind) { return quint16(1 << int(kind)); };
        std::array<quint16, eKept + 1> bits {};
        bits[eNull] = bit(TValueKind::Null);
        bits[eInteger] = bit(TValueKind::Integer);
        bits[eLargeint] = bit(TValueKind::Largeint);
        bits[eFalse] = bits[eTrue] = bit(TValueKind::Boolean);
        bits[eFloat] = bit(TValueKind::Float);
        bits[eBytes] = bit(TValueKind::Bytes);
        return bits;
    }();
    const TDirectory directory(m_block->bytes.get() + m_directory);
    // A count mismatch fails before any entry is read.
    if (directory.count != count)
        return false;
    for (qsizetype i = 0; i < count; ++i) {
        const char* entry = directory.Entry(i);
        const auto tag = static_cast<unsigned char>(*entry);
        // A tag of 10 or more, or a byte of 128 or more, falls outside the table and is resolved
        // by EntryKind.
        quint16 bit = tag < std::size(kPlainBits) ? kPlainBits[tag] : 0;
        if (bit == 0)
            bit = quint16(1 << int(EntryKind(entry)));
        if ((kinds[i] & bit) == 0)
            return false;
    }
    return true;
}

QVariantList TRecordValues::ToList() const
{
    if (!IsPacked())
        return m_list;
    const qsizetype count = size();
    QVariantList list;
    list.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        list.append(at(i));
    return list;
}

QVariantList& TRecordValues::List()
{
    if (IsPacked()) {
        // The values are copied before the block is released, because ToList reads from the block.
        m_list = ToList();
        m_block.reset();
        m_directory = 0;
    }
    return m_list;
}

void TRecordValues::resize(qsizetype count)
{
    // Resizing to the current size leaves a packed record packed.
    if (count != size())
        List().resize(count);
}

void TRecordValues::clear()
{
    m_block.reset();
    m_directory = 0;
    m_list.clear();
}

bool operator==(const TRecordValues& a, const TRecordValues& b)
{
    if (!a.IsPacked() && !b.IsPacked())
        return a.m_list == b.m_list;
    // The same block and offset mean the same record. Otherwise values are compared one by one, so
    // a packed record equals a list that holds equal values.
    if (a.m_block == b.m_block && a.m_directory == b.m_directory)
        return true;
    const qsizetype count = a.size();
    if (count != b.size())
        return false;
    for (qsizetype i = 0; i < count; ++i) {
        if (a.at(i) != b.at(i))
            return false;
    }
    return true;
}

void TRecordPacker::ExpectBytes(size_t bytes)
{
    // This takes effect only before the first block exists. For example, 1000 bytes clamps up to
    // 4096, and 1 MB clamps down to 73728 (65536 + 8192).
    if (m_block == nullptr)
        m_firstBlockBytes = std::clamp(bytes, kFirstBlockBytes, kBlockBytes + kBlockBytes / 8);
}

void TRecordPacker::BeginRecord()
{
    // A full block is checked only when a record begins, so a record never spans two blocks. A
    // block can pass kBlockBytes, and Grow handles that.
    if (m_block == nullptr || m_used >= kBlockBytes) {
        // A first block grows as records come, so a few records take little memory.
        const size_t room = m_block == nullptr ? m_firstBlockBytes : kBlockBytes + kBlockBytes / 8;
        m_block = std::make_shared<TRecordBlock>(room);
        m_base = m_block->bytes.get();
        m_capacity = room;
        m_used = 0;
        // The block number changes so that callers holding kept indexes can tell those indexes no
        // longer apply.
        ++m_blockNumber;
    }
    // m_starts holds only the current record's entries.
    m_starts.clear();
}

void TRecordPacker::Grow(size_t size)
{
    // For example, with a capacity of 4096, 4000 bytes used and 200 requested, the new capacity is
    // 8192.
    const size_t capacity = std::max(m_capacity * 2, m_used + size);
    std::unique_ptr<char[]> bytes(new char[capacity]);
    // Only the used bytes are copied. Records already returned keep working because they store an
    // offset into the block, not a pointer.
    std::memcpy(bytes.get(), m_base, m_used);
    m_block->bytes = std::move(bytes);
    m_base = m_block->bytes.get();
    m_capacity = capacity;
}

void TRecordPacker::Add(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        AddNull();
        return;
    case QMetaType::Int:
        AddInteger(value.toInt());
        return;
    case QMetaType::LongLong:
        AddLargeint(value.toLongLong());
        return;
    case QMetaType::Bool:
        AddBoolean(value.toBool());
        return;
    case QMetaType::Double:
        AddFloat(value.toDouble());
        return;
    case QMetaType::QString: {
        const QString* text = static_cast<const QString*>(value.constData());
        // Text longer than 512 code units falls through to be kept whole.
        if (static_cast<size_t>(text->size()) > kInlineBytes / 2)
            break;
        const auto units = static_cast<quint32>(text->size());
        StartEntry(eUtf16Text);
        Append(&units, sizeof units);
        // The QString's units are copied as they are, in native order, matching what TextOfUnits
        // reads.
        Append(text->constData(), units * sizeof(char16_t));
        return;
    }
    case QMetaType::QByteArray:
        // Byte arrays longer than kInlineBytes are kept whole instead.
        if (static_cast<size_t>(value.toByteArray().size()) > kInlineBytes)
            break;
        AddBytes(*static_cast<const QByteArray*>(value.constData()));
        return;
    default:
        break;
    }
    // Reached by the breaks above and by every other type.
    AddKept(Keep(value));
}

void TRecordPacker::AddSized(char kind, QByteArrayView bytes)
{
    const auto length = static_cast<quint32>(bytes.size());
    StartEntry(kind);
    Append(&length, sizeof length);
    Append(bytes.data(), length);
}

void TRecordPacker::AddAnsiText(QByteArrayView bytes)
{
    AddSized(eAnsiText, bytes);
}

void TRecordPacker::AddUtf16Text(QByteArrayView littleEndianUnits)
{
    // With an odd byte count, the last byte is dropped.
    const auto units = static_cast<quint32>(littleEndianUnits.size() / 2);
    StartEntry(eUtf16Text);
    Append(&units, sizeof units);
    // The units are converted from little-endian straight into the block's new room.
    qFromLittleEndian<quint16>(littleEndianUnits.data(), units, Room(units * sizeof(char16_t)));
}

void TRecordPacker::AddBytes(QByteArrayView bytes)
{
    AddSized(eBytes, bytes);
}

qint32 TRecordPacker::Keep(QVariant value)
{
    m_block->kept.push_back(std::move(value));
    // The index is valid only within the current block; the next block starts with an empty kept
    // list.
    return static_cast<qint32>(m_block->kept.size() - 1);
}

TValueKind TRecordPacker::LastSizedOrKeptKind() const
{
    // This requires at least one entry in the current record.
    return KindOfEntry(m_base + m_starts.back(), m_block->kept);
}

TRecordValues TRecordPacker::EndRecord()
{
    // The table starts where the record's entries end.
    const auto directory = static_cast<quint32>(m_used);
    // Starts rise within a record, so the first entry is the farthest from the table. For example,
    // a record of 70000 bytes needs 4-byte distances.
    const bool wide = !m_starts.empty() && directory - m_starts.front() > 0xFFFF;
    // For example, 5 values with narrow distances give a header of 10.
    const quint32 header = static_cast<quint32>(m_starts.size()) << 1 | (wide ? 1 : 0);
    char* at = Room(sizeof header + m_starts.size() * (wide ? 4 : 2));
    std::memcpy(at, &header, sizeof header);
    at += sizeof header;
    for (const quint32 start : m_starts) {
        const quint32 back = directory - start;
        if (wide) {
            std::memcpy(at, &back, sizeof back);
            at += sizeof back;
        } else {
            const auto narrow = static_cast<quint16>(back);
            std::memcpy(at, &narrow, sizeof narrow);
            at += sizeof narrow;
        }
    }
    // The block may still grow for later records, but this offset stays valid.
    return TRecordValues(m_block, directory);
}

} // namespace qn
