/*
 * Helpers for UTF-8 text: strict validation, conversion into a caller's UTF-16 buffer, decoding
 * with a Windows-1252 fallback, a round trip through Windows-1252, and repair of character pairs.
 * All of them rely on nextCodePoint as the only validator. It rejects overlong forms, surrogates,
 * values above U+10FFFF, stray continuation bytes and truncated sequences.
 */
#include "foundation/utf8text.h"

#include "foundation/win1252.h"

namespace qn {

namespace {

// Reads one code point at `i`; returns false for an invalid sequence.
bool nextCodePoint(QByteArrayView bytes, qsizetype& i, char32_t& cp)
{
    const auto byte = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = byte(i);
    int more = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        cp = lead;
        ++i;
        return true;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        cp = lead & 0x1F;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        cp = lead & 0x0F;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        cp = lead & 0x07;
        min = 0x10000;
    } else {
        return false;
    }
    // The last continuation byte sits at index i+more, so that index must be below the size.
    // Otherwise the sequence is cut short.
    if (i + more >= bytes.size())
        return false;
    for (int k = 1; k <= more; ++k) {
        const unsigned char next = byte(i + k);
        if (next < 0x80 || next > 0xBF)
            return false;
        cp = (cp << 6) | (next & 0x3F);
    }
    // For example, E0 80 80 decodes to 0, which is below 0x800 and so overlong. ED A0 80 decodes
    // to D800, a surrogate. Both are rejected.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    i += more + 1;
    return true;
}

} // namespace

int Utf8ToWideBuffer(char16_t* target, int targetSize, QByteArrayView bytes)
{
    // Validate first: invalid input writes nothing but the result -1.
    if (!IsValidUtf8(bytes))
        return -1;
    // written counts UTF-16 units without the terminator. With a null target, nothing is stored
    // and the result is the full size needed, terminator included.
    int written = 0;
    qsizetype i = 0;
    char32_t cp = 0;
    const auto put = [&](char16_t unit) {
        // The last slot of the buffer is always kept free for the terminating zero.
        if (target && written >= targetSize - 1)
            return false;
        if (target)
            target[written] = unit;
        ++written;
        return true;
    };
    while (i < bytes.size()) {
        // The result can be ignored here because the whole input was validated above.
        nextCodePoint(bytes, i, cp);
        bool room = true;
        if (cp >= 0x10000) {
            // Both halves of a pair or neither.
            if (target && written + 2 > targetSize - 1)
                room = false;
            else
                room = put(char16_t(0xD800 + ((cp - 0x10000) >> 10))) && put(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            room = put(char16_t(cp));
        }
        if (!room)
            break;
    }
    // With a targetSize of 0, nothing at all is written, not even the terminator.
    if (target && targetSize > 0)
        target[written] = 0;
    return written + 1;
}

bool IsValidUtf8(QByteArrayView bytes)
{
    qsizetype i = 0;
    char32_t cp = 0;
    while (i < bytes.size()) {
        if (!nextCodePoint(bytes, i, cp))
            return false;
    }
    return true;
}

QString Utf8DecodeText(QByteArrayView bytes)
{
    if (!IsValidUtf8(bytes))
        return Win1252::decode(bytes);
    return QString::fromUtf8(bytes);
}

QString Utf8ToAnsiText(QByteArrayView bytes)
{
    return Win1252::decode(Win1252::encode(Utf8DecodeText(bytes)));
}

QString RepairUtf8Pairs(const QString& text)
{
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        // At the last character, mid returns a single character, so the size check fails and that
        // character is copied unchanged. If the pair "Ã©" encodes to C3 A9, it turns into "é".
        const QByteArray pair = Win1252::encode(QStringView(text).mid(i, 2));
        // Strict decoding only: a pair that is not UTF-8 stays as it is.
        if (pair.size() == 2 && IsValidUtf8(pair)) {
            const QString decoded = QString::fromUtf8(pair);
            if (decoded.size() == 1) {
                out += decoded;
                i += 2;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

} // namespace qn
