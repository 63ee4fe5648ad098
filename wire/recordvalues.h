#pragma once

#include <QByteArrayView>
#include <QVariantList>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

namespace qn {

// Records read together share one block: their values packed as bytes (a kind byte and the
// value's bytes, texts as they came), each record followed by a table of where its values
// start. Values that are long or repeat from record to record are kept whole, once. The
// bytes past the last record are room for the next ones.
struct TRecordBlock {
    explicit TRecordBlock(size_t capacity) : bytes(new char[capacity]) {}
    std::unique_ptr<char[]> bytes; // not cleared: only what the packer wrote is ever read
    std::vector<QVariant> kept;
};

// What kind of value a record holds at a place, told without making the value.
enum class TValueKind : quint8 { Null, Integer, Largeint, Boolean, Float, Text, EmptyText, Bytes, Other };

// The values of one record, in field order (an invalid QVariant is null). Either a record of
// a block, whose values are made only when read, or a list of its own; any change turns it
// into a list of its own first. Copies are cheap: a packed record shares its block.
class TRecordValues {
public:
    TRecordValues() = default;
    TRecordValues(QVariantList values) : m_list(std::move(values)) {}
    TRecordValues(std::initializer_list<QVariant> values) : m_list(values) {}
    TRecordValues(std::shared_ptr<const TRecordBlock> block, quint32 directory);

    bool IsPacked() const { return m_block != nullptr; }
    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    // The value at i, made on each call; at and [] expect a valid i.
    const QVariant at(qsizetype i) const { return IsPacked() ? PackedValue(i) : m_list.at(i); }
    const QVariant operator[](qsizetype i) const { return at(i); }
    // Null outside the record.
    QVariant value(qsizetype i) const { return IsPacked() ? PackedValue(i) : m_list.value(i); }
    TValueKind Kind(qsizetype i) const;
    // True when there are count values and each value i is of a kind whose bit
    // (1 << TValueKind) is set in kinds[i].
    bool HasKinds(const quint16* kinds, qsizetype count) const;

    // The values as a list of their own, which changes go to.
    QVariantList& List();
    QVariantList ToList() const;
    operator QVariantList() const& { return ToList(); }
    operator QVariantList() && { return IsPacked() ? ToList() : std::move(m_list); }

    void Set(qsizetype i, QVariant value) { List()[i] = std::move(value); }
    void append(QVariant value) { List().append(std::move(value)); }
    void resize(qsizetype count);
    void reserve(qsizetype count) { List().reserve(count); }
    void clear();

    friend bool operator==(const TRecordValues& a, const TRecordValues& b);
    friend bool operator==(const TRecordValues& a, const QVariantList& b) { return a == TRecordValues(b); }

private:
    // Null outside the record.
    QVariant PackedValue(qsizetype i) const;
    QVariant EntryValue(const char* entry) const;
    TValueKind EntryKind(const char* entry) const;

    std::shared_ptr<const TRecordBlock> m_block;
    quint32 m_directory = 0;
    QVariantList m_list;
};

// Packs records into blocks. A new block starts once the current one holds about
// kBlockBytes, so blocks are freed with the records of their part.
class TRecordPacker {
public:
    static constexpr size_t kBlockBytes = 64 * 1024;
    static constexpr size_t kFirstBlockBytes = 4 * 1024;
    // Add keeps longer texts and byte arrays whole instead of copying them into the block.
    static constexpr size_t kInlineBytes = 1024;

    // The room the first block starts with (at least kFirstBlockBytes, at most a full block),
    // e.g. from the size of the stream the records come from; only before the first record.
    void ExpectBytes(size_t bytes);
    void BeginRecord();
    // Any value; numbers, texts and byte arrays are packed, everything else is kept whole.
    void Add(const QVariant& value);
    void AddNull() { StartEntry(kNullEntry); }
    void AddInteger(qint32 number) { AddNumber(kIntegerEntry, number); }
    void AddLargeint(qint64 number) { AddNumber(kLargeintEntry, number); }
    void AddBoolean(bool value) { StartEntry(value ? kTrueEntry : kFalseEntry); }
    void AddFloat(double number) { AddNumber(kFloatEntry, number); }
    // Text in ANSI (Windows-1252) bytes, in UTF-16LE code units, raw bytes: copied into the
    // block whatever their length.
    void AddAnsiText(QByteArrayView bytes);
    void AddUtf16Text(QByteArrayView littleEndianUnits);
    void AddBytes(QByteArrayView bytes);
    // A value kept whole in the current block, for records of that block to share.
    qint32 Keep(QVariant value);
    void AddKept(qint32 index) { AddNumber(kKeptEntry, index); }
    // The kind of the value added last.
    TValueKind LastKind() const
    {
        static constexpr TValueKind kPlainKinds[] = { TValueKind::Null, TValueKind::Integer, TValueKind::Largeint,
            TValueKind::Boolean, TValueKind::Boolean, TValueKind::Float };
        const char kind = m_base[m_starts.back()];
        return kind >= kNullEntry && kind <= kFloatEntry ? kPlainKinds[int(kind)] : LastSizedOrKeptKind();
    }
    TRecordValues EndRecord();

    // Changes whenever a new block starts (kept indexes then no longer apply).
    quint64 BlockNumber() const { return m_blockNumber; }

    // The entry kinds of a packed value; the bytes after the kind byte follow from it.
    enum : char {
        kNullEntry, // nothing
        kIntegerEntry, // qint32
        kLargeintEntry, // qint64
        kFalseEntry,
        kTrueEntry,
        kFloatEntry, // double
        kAnsiTextEntry, // quint32 length, bytes
        kUtf16TextEntry, // quint32 code units, native-order units
        kBytesEntry, // quint32 length, bytes
        kKeptEntry, // qint32 index into the block's kept values
    };

private:
    template <typename T> void AddNumber(char kind, T number)
    {
        StartEntry(kind);
        Append(&number, sizeof number);
    }
    void StartEntry(char kind)
    {
        m_starts.push_back(static_cast<quint32>(m_used));
        *Room(1) = kind;
    }
    // A kind byte, a 4-byte length and the bytes.
    void AddSized(char kind, QByteArrayView bytes);
    void Append(const void* data, size_t size) { std::memcpy(Room(size), data, size); }
    // size bytes at the end of the block's records, the block grown when full.
    char* Room(size_t size)
    {
        if (m_capacity - m_used < size)
            Grow(size);
        char* at = m_base + m_used;
        m_used += size;
        return at;
    }
    void Grow(size_t size);
    TValueKind LastSizedOrKeptKind() const;

    std::shared_ptr<TRecordBlock> m_block;
    size_t m_firstBlockBytes = kFirstBlockBytes;
    quint64 m_blockNumber = 0;
    // The block's bytes and how many of them its records use.
    char* m_base = nullptr;
    size_t m_capacity = 0;
    size_t m_used = 0;
    std::vector<quint32> m_starts;
};

} // namespace qn
