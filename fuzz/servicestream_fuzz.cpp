// Reads arbitrary bytes as a service container, unpacked, unpacked by datagate and raw.
#include "wire/ebadstream.h"
#include "wire/serviceserverstreamstorage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace qn;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Each reader runs in its own try block, so a bad stream in one still lets the others run;
    // only EBadStream is caught, and any other exception fails the run.
    try {
        TServiceStreamStorage storage;
        storage.LoadFromBuffer(bytes);
    } catch (const EBadStream&) {
    }
    // The server storage is tried in both modes.
    for (const bool raw : { false, true }) {
        try {
            TServiceServerStreamStorage storage(bytes, raw);
            QByteArray forwarded;
            storage.SaveRawToStream(forwarded);
        } catch (const EBadStream&) {
        }
    }
    return 0;
}
