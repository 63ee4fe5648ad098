// Bytes from a peer: cut into frames, each frame read as a message and its value store.
// Whatever loads must save back to the very same bytes.
#include "platform/channel/framereader.h"
#include "ipc/messagedata.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qn::TFrameReader reader(64 * 1024);
    reader.feed(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QByteArray frame;
    while (reader.next(&frame) == qn::TFrameReader::Status::Frame) {
        qn::IMessageData message;
        if (message.FromBytes(frame) && message.ToBytes() != frame)
            std::abort();
        qn::TStreamStorage store;
        if (store.LoadFromBytes(frame) && store.SaveToBytes() != frame)
            std::abort();
    }
    return 0;
}
