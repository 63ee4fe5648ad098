/*
 * Encodes and decodes a UTF-8 form of UTF-16 text. The encoder works one code unit at a time, so
 * each surrogate becomes its own three-byte sequence. Utf8FormLength gives the exact byte count of
 * the buffer that EncodeUtf8Form then fills. The decoder accepts four-byte sequences, turning them
 * into surrogate pairs, and fails on malformed, overlong or out-of-range input.
 */
#include "transport/utf8form.h"

namespace qn {

qsizetype Utf8FormLength(QStringView text)
{
    qsizetype length = 0;
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        // Example: 'A' counts 1, U+00E9 counts 2, U+20AC counts 3; a character outside the BMP
        // counts 6, as two surrogate units.
        length += unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
    }
    return length;
}

// The buffer at out needs Utf8FormLength(text) bytes; the return points just past the last byte
// written.
char* EncodeUtf8Form(QStringView text, char* out)
{
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        // Example: U+00E9 gives 0xC0 | 0x03 = 0xC3, then 0x80 | 0x29 = 0xA9.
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
    return out;
}

bool DecodeUtf8Form(const char* bytes, qsizetype size, QString& out)
{
    out.resize(size); // never more code units than bytes
    char16_t* dest = reinterpret_cast<char16_t*>(out.data());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const auto* end = p + size;
    const auto continuation = [&](qsizetype count) {
        // The lead byte plus count continuation bytes must fit before end, and each continuation
        // byte must have the form 10xxxxxx.
        if (end - p < count + 1)
            return false;
        for (qsizetype i = 1; i <= count; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
        }
        return true;
    };
    // Lone continuation bytes 0x80 to 0xBF, the overlong two-byte leads 0xC0 and 0xC1, and leads
    // from 0xF5 up all fail in the last branch.
    while (p < end) {
        const unsigned lead = *p;
        if (lead < 0x80) {
            *dest++ = static_cast<char16_t>(lead);
            ++p;
        } else if (lead >= 0xC2 && lead < 0xE0) {
            if (!continuation(1))
                return false;
            *dest++ = static_cast<char16_t>(((lead & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            if (!continuation(2))
                return false;
            const unsigned unit = ((lead & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
            if (unit < 0x800)
                return false; // overlong
            *dest++ = static_cast<char16_t>(unit);
            p += 3;
        } else if (lead >= 0xF0 && lead < 0xF5) {
            if (!continuation(3))
                return false;
            const unsigned code = ((lead & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6)
                | (p[3] & 0x3F);
            // Example: lead 0xF4 followed by 0x90 gives 0x110000, above the last code point, and
            // fails.
            if (code < 0x10000 || code > 0x10FFFF)
                return false;
            *dest++ = QChar::highSurrogate(code);
            *dest++ = QChar::lowSurrogate(code);
            p += 4;
        } else {
            return false;
        }
    }
    // Cuts the size-long buffer down to the code units actually written.
    out.truncate(dest - reinterpret_cast<char16_t*>(out.data()));
    return true;
}

} // namespace qn
