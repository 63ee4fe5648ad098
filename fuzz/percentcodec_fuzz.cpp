// Decodes arbitrary bytes in both forms and checks that encoding round-trips them.
#include "foundation/text/percentcodec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QByteArray plain = qn::DecodePercentEscapes(input);
    const QByteArray quoted = qn::DecodePercentEscapesQ(input);
    // Neither decoder may return more bytes than it was given.
    if (plain.size() > input.size() || quoted.size() > input.size())
        __builtin_trap();
    // Encoding then decoding must give back any byte string, in both forms.
    if (qn::DecodePercentEscapes(qn::EncodePercentEscapes(input)) != input
        || qn::DecodePercentEscapesQ(qn::EncodePercentEscapesQ(input)) != input)
        __builtin_trap();
    // The Q form is also checked on text, where Latin-1 makes each byte one character below 256.
    const QString text = QString::fromLatin1(input);
    if (qn::DecodePercentEscapesQ(qn::EncodePercentEscapesQ(text)) != text)
        __builtin_trap();
    return 0;
}
