#pragma once

#include "wire/variant.h"

#include <QByteArray>
#include <QByteArrayView>

namespace qn {

// Byte encoding of variants (all integers 32-bit little-endian, texts ANSI with a length):
//   type number; then for arrays: dimension count 1, low and high bound, then the bytes
//   (byte arrays) or each element as a complete value; nothing for empty and null; the
//   German text of the number (single, double, currency) or date; the text form otherwise.
// Reading checks every count against the bytes left, caps nested arrays at kMaxNesting and
// the values one converter reads at kMaxValues (each costs far more than its 4 bytes);
// errors raise Exception (EReadError "Stream read error" when the bytes run out).
class TVariant2StreamConverter {
public:
    static constexpr int kMaxNesting = 32;
    static constexpr qint64 kMaxValues = 65536;

    // Writing: values are appended to target.
    explicit TVariant2StreamConverter(QByteArray* target);
    // Reading: values are read from source, starting at its first byte. The bytes must
    // outlive the converter.
    explicit TVariant2StreamConverter(QByteArrayView source);

    void WriteVariant(const TVariant& value);
    // Array bodies after the type number; arrays of more than one dimension raise.
    void WriteVariantArray(const TVariant& value);
    void WriteVariantByteArray(const TVariant& value);

    TVariant ReadVariant();
    // Array bodies after the type number.
    TVariant ReadVariantArray(std::uint16_t type);
    TVariant ReadVariantByteArray();

    // Bytes read so far.
    qsizetype Position() const { return m_position; }

private:
    void WriteInt32(qint32 value);
    void WriteText(const QString& text);
    qint32 ReadInt32();
    QString ReadText();
    TVariant ReadVariant(int depth);
    TVariant ReadVariantArray(std::uint16_t type, int depth);
    // Reads the dimension count and bounds; gives the element count.
    qint64 ReadBounds(const char* dimensionError, qint32& lowBound);
    void Need(qint64 count) const;

    QByteArray* m_target = nullptr;
    QByteArrayView m_source;
    qsizetype m_position = 0;
    qint64 m_valuesRead = 0;
};

} // namespace qn
