#include "foundation/text/win1252.h"

#include <array>
#include <cstring>

namespace qn::Win1252 {

namespace {

// 0x80..0x9F; every other byte is its own Latin-1 code point.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

char16_t toUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80];
    return byte;
}

int fromUnicode(char16_t ch)
{
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return ch;
    for (size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == ch)
            return int(0x80 + i);
    }
    return -1;
}

namespace {

// True when a byte lies in 0x80..0x9F, where the code page differs from Latin-1; eight
// bytes at a time.
bool HasHighControls(QByteArrayView bytes)
{
    const char* in = bytes.data();
    qsizetype i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        quint64 word;
        std::memcpy(&word, in + i, sizeof word);
        // A byte b is a control when b & 0xE0 == 0x80, i.e. when this leaves it zero.
        const quint64 t = (word & 0xE0E0E0E0E0E0E0E0ULL) ^ 0x8080808080808080ULL;
        if (((t - 0x0101010101010101ULL) & ~t & 0x8080808080808080ULL) != 0)
            return true;
    }
    for (; i < bytes.size(); ++i) {
        if ((static_cast<unsigned char>(in[i]) & 0xE0) == 0x80)
            return true;
    }
    return false;
}

} // namespace

QString decode(QByteArrayView bytes)
{
    // Outside 0x80..0x9F the code page is Latin-1, which Qt decodes fast.
    if (!HasHighControls(bytes))
        return QString::fromLatin1(bytes);
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(toUnicode(static_cast<unsigned char>(bytes[i])));
    return text;
}

QByteArray encode(QStringView text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        if (ch < 0x80) {
            *out++ = char(ch);
            continue;
        }
        if (QChar::isHighSurrogate(ch) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i; // one character, one "?"
        const int byte = fromUnicode(ch);
        *out++ = byte < 0 ? '?' : char(byte);
    }
    bytes.truncate(out - bytes.constData());
    return bytes;
}

bool canEncode(QStringView text)
{
    for (const QChar ch : text) {
        if (fromUnicode(ch.unicode()) < 0)
            return false;
    }
    return true;
}

} // namespace qn::Win1252
