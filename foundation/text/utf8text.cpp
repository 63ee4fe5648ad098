/*
 * Decodes UTF-8 strictly through DecodeUtf8, which every other function here calls directly or
 * through IsValidUtf8. Utf8DecodeText falls back to Windows-1252 when decoding fails, and
 * Utf8ToAnsiText passes that result through the code page. Utf8ToWideBuffer copies the decoded
 * units into a caller's zero-terminated buffer. RepairUtf8Pairs re-encodes each two characters as
 * Windows-1252 bytes and keeps them joined only when they form one valid UTF-8 character.
 */
#include "foundation/text/utf8text.h"

#include "foundation/text/win1252.h"

namespace qn {

bool DecodeUtf8(QByteArrayView bytes, QString& out, TSurrogateUnits surrogates)
{
    // One byte gives at most one unit, and a four-byte form gives two, so the byte count is always
    // enough; the string is shrunk at the end.
    out.resize(bytes.size()); // never more code units than bytes
    char16_t* dest = reinterpret_cast<char16_t*>(out.data());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    // Checks that count bytes follow the lead and that each has the form 10xxxxxx.
    const auto continuation = [&](qsizetype count) {
        if (end - p < count + 1)
            return false;
        for (qsizetype i = 1; i <= count; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
        }
        return true;
    };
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
            // E0 80 80 gives 0, a value that fits in fewer bytes, so it is refused.
            if (unit < 0x800)
                return false; // overlong
            // ED A0 80 gives 0xD800, which is refused by default.
            if (unit >= 0xD800 && unit <= 0xDFFF && surrogates == TSurrogateUnits::Refused)
                return false;
            *dest++ = static_cast<char16_t>(unit);
            p += 3;
        } else if (lead >= 0xF0 && lead < 0xF5) {
            if (!continuation(3))
                return false;
            const unsigned code = ((lead & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6)
                | (p[3] & 0x3F);
            // F4 90 80 80 gives 0x110000, above the Unicode range, and F0 8F BF BF gives 0xFFFF,
            // overlong; both are refused.
            if (code < 0x10000 || code > 0x10FFFF)
                return false;
            *dest++ = QChar::highSurrogate(code);
            *dest++ = QChar::lowSurrogate(code);
            p += 4;
        } else {
            return false;
        }
    }
    // Shrinks the string to the units actually written.
    out.truncate(dest - reinterpret_cast<char16_t*>(out.data()));
    return true;
}

int Utf8ToWideBuffer(char16_t* target, int targetSize, QByteArrayView bytes)
{
    // Invalid input writes nothing but the result -1.
    QString decoded;
    if (!DecodeUtf8(bytes, decoded))
        return -1;
    int written = 0;
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        // Both halves of a pair or neither.
        const int units = decoded[i].isHighSurrogate() ? 2 : 1;
        // One place always stays free for the zero. With targetSize 4, "a" and "ä" fill places 0
        // and 1, the pair would need 2 + 2 > 3, so the loop stops.
        if (target && written + units > targetSize - 1)
            break;
        for (int k = 0; k < units; ++k) {
            if (target)
                target[written] = decoded[i + k].unicode();
            ++written;
        }
        // Default decoding refuses lone surrogates, so a high surrogate here is always followed by
        // its low half; this skips that half.
        i += units - 1;
    }
    if (target && targetSize > 0)
        target[written] = 0;
    // The count includes the terminating zero, also when only counting.
    return written + 1;
}

bool IsValidUtf8(QByteArrayView bytes)
{
    QString decoded;
    return DecodeUtf8(bytes, decoded);
}

QString Utf8DecodeText(QByteArrayView bytes)
{
    QString decoded;
    // On invalid input each byte becomes one Windows-1252 character.
    if (!DecodeUtf8(bytes, decoded))
        return Win1252::decode(bytes);
    return decoded;
}

QString Utf8ToAnsiText(QByteArrayView bytes)
{
    // Encoding replaces each character the code page lacks with "?", and decoding turns the bytes
    // back into text.
    return Win1252::decode(Win1252::encode(Utf8DecodeText(bytes)));
}

QString RepairUtf8Pairs(const QString& text)
{
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        // At the last position mid gives one character, so the size check fails. A character
        // without a byte encodes as "?", which is no continuation byte, so the pair cannot pass.
        const QByteArray pair = Win1252::encode(QStringView(text).mid(i, 2));
        // Strict decoding only: a pair that is not UTF-8 stays as it is.
        if (pair.size() == 2 && IsValidUtf8(pair)) {
            const QString decoded = QString::fromUtf8(pair);
            // Two ASCII characters are valid UTF-8 too, but decode to two characters, so they are
            // copied one at a time.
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
