#pragma once

#include <QByteArray>
#include <QString>

namespace qn {

// Little-endian reader over untrusted bytes: every count and length is checked against what
// remains before anything is taken or allocated. A failed read leaves the position as it was.
class TByteReader {
public:
    explicit TByteReader(const QByteArray& bytes) : m_bytes(bytes) {}

    bool u8(quint8* value);
    bool u32(quint32* value);
    // Length-prefixed byte block.
    bool bytes(QByteArray* value);
    // Length (in UTF-16 code units) prefixed UTF-16LE text.
    bool text(QString* value);
    // Exactly n bytes, or empty when fewer remain. Bytes that run to the end of a buffer
    // with storage of its own and make up at least half of it share that storage instead
    // of being copied (a large last value, such as a container's data, is the common case).
    QByteArray raw(qsizetype n);
    // Steps over n bytes; false, with the position as it was, when fewer remain.
    bool skip(qsizetype n);
    // Steps over the expected bytes when they come next; false, with the position as it was,
    // otherwise.
    bool expect(QByteArrayView expected);
    // The bytes from start up to the position, shared as raw shares them.
    QByteArray since(qsizetype start) const { return part(start, m_pos - start); }

    qsizetype remaining() const { return m_bytes.size() - m_pos; }
    qsizetype position() const { return m_pos; }

private:
    QByteArray part(qsizetype from, qsizetype n) const;

    const QByteArray& m_bytes;
    qsizetype m_pos = 0;
};

class TByteWriter {
public:
    void reserve(qsizetype size) { m_out.reserve(size); }
    void u8(quint8 value) { m_out.append(static_cast<char>(value)); }
    void u32(quint32 value);
    void bytes(const QByteArray& value);
    void text(const QString& value);
    void raw(const QByteArray& value) { m_out.append(value); }
    const QByteArray& result() const { return m_out; }
    QByteArray take() { return std::move(m_out); }

private:
    char* extend(qsizetype n);

    QByteArray m_out;
};

} // namespace qn
