/*
 * Encodes, measures and checks UTF-8 in which each UTF-16 code unit is encoded on its own.
 * Utf8FormLength sizes the buffer that EncodeUtf8Form then fills. IsUtf8Form tells whether
 * ordinary UTF-8 bytes already have this form and can be used unchanged. Decoding is passed to
 * DecodeUtf8 with surrogate units accepted.
 */
#include "wire/utf8form.h"

#include "foundation/text/utf8text.h"

namespace qn {

qsizetype Utf8FormLength(QStringView text)
{
    qsizetype length = 0;
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        // For example, 'é' (U+00E9) takes 2 bytes, '€' (U+20AC) takes 3, and a surrogate pair
        // takes 3 + 3 = 6.
        length += unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
    }
    return length;
}

char* EncodeUtf8Form(QStringView text, char* out)
{
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        // '€' (0x20AC) comes out as E2 82 AC.
        if (unit < 0x80) {
            *out++ = static_cast<char>(unit);
        } else if (unit < 0x800) {
            *out++ = static_cast<char>(0xC0 | (unit >> 6));
            *out++ = static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            *out++ = static_cast<char>(0xE0 | (unit >> 12));
            *out++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    // Nothing checks the room at out; the caller must provide Utf8FormLength(text) bytes.
    return out;
}

bool IsAscii(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

bool IsUtf8Form(QByteArrayView bytes)
{
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = at + bytes.size();
    // A leading byte order mark makes the bytes differ from the encoded text, so the answer is
    // false.
    if (bytes.size() >= 3 && at[0] == 0xEF && at[1] == 0xBB && at[2] == 0xBF)
        return false;
    const auto follows = [](unsigned char byte) { return (byte & 0xC0) == 0x80; };
    while (at < end) {
        const unsigned char lead = *at;
        if (lead < 0x80) {
            ++at;
        } else if (lead >= 0xC2 && lead < 0xE0) {
            if (end - at < 2 || !follows(at[1]))
                return false;
            at += 2;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            if (end - at < 3 || !follows(at[1]) || !follows(at[2]))
                return false;
            // No overlong form below U+0800, no surrogate (ED A0..BF).
            if ((lead == 0xE0 && at[1] < 0xA0) || (lead == 0xED && at[1] >= 0xA0))
                return false;
            at += 3;
        } else {
            // Stray continuation bytes, C0, C1, and 4-byte leads F0 and above (characters beyond
            // U+FFFF) all end here.
            return false;
        }
    }
    return true;
}

bool DecodeUtf8Form(const char* bytes, qsizetype size, QString& out)
{
    // Accepting surrogate units lets the 3-byte surrogate sequences that EncodeUtf8Form writes
    // decode again.
    return DecodeUtf8(QByteArrayView(bytes, size), out, TSurrogateUnits::Accepted);
}

} // namespace qn
