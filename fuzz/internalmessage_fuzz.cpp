// Reads arbitrary bytes as an "IMP" message; reading never raises.
#include "wire/internalmessage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qn::TInternalMessage message = qn::ReadInternalMessage(bytes);
    QByteArray again;
    qn::WriteInternalMessage(message, again);
    return 0;
}
