// Outside text through the readers and formatters of numbers and dates: none may crash,
// read out of bounds or hang, and the ANSI codec must give back every byte.
#include "foundation/text/dateformat.h"
#include "foundation/text/dateparse.h"
#include "foundation/text/floatformat.h"
#include "foundation/text/numbertext.h"
#include "foundation/files/stringlist.h"
#include "foundation/text/textutils.h"
#include "foundation/text/utf8text.h"
#include "foundation/text/win1252.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = qn::Win1252::decode(bytes);
    if (qn::Win1252::encode(text) != bytes)
        std::abort();

    qn::TDateTime date = 0;
    double number = 0;
    int integer = 0;
    if (qn::TryStrToDateTime(text, date))
        (void)qn::DateTimeToStr(date);
    if (qn::TryStrToFloat(text, number))
        (void)qn::FloatToStr(number);
    (void)qn::TryStrToInt(text, integer);

    // The text as a format, applied to a few values with every kind of digit.
    for (const double value : {0.0, -1234.5678, 1e-7, 123456789012345678.0, 46086.5880})
        (void)qn::FormatFloat(text, value);
    (void)qn::FormatDateTime(text, 46086.5880);
    (void)qn::FormatDateTime(text, -1.25);

    // Comma text read from outside must read back the same after writing it again.
    qn::TStringList list;
    list.SetCommaText(text);
    qn::TStringList again;
    again.SetCommaText(list.CommaText());
    if (again.List() != list.List())
        std::abort();
    list.SetText(text);
    (void)list.Values(QStringLiteral("a"));

    // UTF-8: strict decoding agrees with the buffer decoder, and the fallback keeps every byte.
    const QString decoded = qn::Utf8DecodeText(bytes);
    char16_t buffer[64];
    const int units = qn::Utf8ToWideBuffer(nullptr, 0, bytes);
    if (qn::IsValidUtf8(bytes) ? units != decoded.size() + 1 : (units != -1 || decoded != text))
        std::abort();
    if (qn::Utf8ToWideBuffer(buffer, 64, bytes) > 64)
        std::abort();
    (void)qn::RepairUtf8Pairs(text);
    (void)qn::StripHtml(text);
    (void)qn::SplitString(text.left(2), text.mid(2), int(size % 4) - 1, int(size % 3));
    return 0;
}
