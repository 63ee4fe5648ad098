/*
 * Builds, writes and reads the 24-byte pipe-host header. WriteTransportMessage fills a header
 * through FillTransportHeader and writes its six fields as little-endian integers, followed by the
 * payload. ReadTransportHeader reads the same six fields back from offsets 0 to 20 and accepts
 * them only when the signature matches.
 */
#include "wire/transportheader.h"

#include "wire/littleendian.h"

namespace qn {

TTransportHeader FillTransportHeader(qint32 command, qint32 destination, qint32 reserved, qint32 source,
    qint32 kind)
{
    TTransportHeader header;
    header.Command = command;
    header.Destination = destination;
    header.Reserved = reserved;
    header.Source = source;
    header.Kind = kind;
    return header;
}

void WriteTransportMessage(qint32 command, qint32 destination, qint32 reserved, qint32 source, qint32 kind,
    QByteArray& target, QByteArrayView payload)
{
    const TTransportHeader header = FillTransportHeader(command, destination, reserved, source, kind);
    // Anything already in target is discarded.
    target.clear();
    target.reserve(TTransportHeader::kSize + payload.size());
    // This field order must match the offsets in ReadTransportHeader.
    for (const qint32 field :
        { header.Signature, header.Command, header.Destination, header.Reserved, header.Source, header.Kind })
        AppendInt32LE(target, field);
    target.append(payload);
}

bool IsTransportHeader(const TTransportHeader& header)
{
    return header.Signature == TTransportHeader::kSignature;
}

bool ReadTransportHeader(QByteArrayView bytes, TTransportHeader& header)
{
    // On short input the header is left untouched.
    if (bytes.size() < TTransportHeader::kSize)
        return false;
    // All fields are filled before the signature check, so the caller sees what was read even when
    // it returns false.
    header.Signature = Int32LE(bytes.data() + 0);
    header.Command = Int32LE(bytes.data() + 4);
    header.Destination = Int32LE(bytes.data() + 8);
    header.Reserved = Int32LE(bytes.data() + 12);
    header.Source = Int32LE(bytes.data() + 16);
    header.Kind = Int32LE(bytes.data() + 20);
    return IsTransportHeader(header);
}

} // namespace qn
