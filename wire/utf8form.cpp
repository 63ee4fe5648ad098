#include "wire/utf8form.h"

#include "foundation/text/utf8text.h"

namespace qn {

qsizetype Utf8FormLength(QStringView text)
{
    qsizetype length = 0;
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        length += unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
    }
    return length;
}

char* EncodeUtf8Form(QStringView text, char* out)
{
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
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
    return DecodeUtf8(QByteArrayView(bytes, size), out, TSurrogateUnits::Accepted);
}

} // namespace qn
