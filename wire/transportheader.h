#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace qn {

// The 24-byte header of pipe-host messages: six 32-bit little-endian signed integers.
struct TTransportHeader {
    static constexpr qint32 kSignature = 130599; // 0x1FE27
    static constexpr qsizetype kSize = 24;
    // Kind: what follows the header.
    static constexpr qint32 kKindNothing = 0;
    static constexpr qint32 kKindMessage = 1; // an "IMP" message
    static constexpr qint32 kKindRecordStream = 2; // any other value: a raw data stream

    qint32 Signature = kSignature;
    qint32 Command = 0; // -1 in every message the line server builds
    qint32 Destination = 0; // receiving program (the line server sends to 7000)
    qint32 Reserved = 0;
    qint32 Source = 0; // sending program (9000 for the line server)
    qint32 Kind = kKindNothing;

    friend bool operator==(const TTransportHeader&, const TTransportHeader&) = default;
};

// A header with the signature set and the other fields in argument order. The line server
// passes its own id as destination; the pipe-host sender moves it to Source and fills in
// each destination.
TTransportHeader FillTransportHeader(qint32 command, qint32 destination, qint32 reserved, qint32 source,
    qint32 kind);

// target becomes the header followed by all of payload.
void WriteTransportMessage(qint32 command, qint32 destination, qint32 reserved, qint32 source, qint32 kind,
    QByteArray& target, QByteArrayView payload);

bool IsTransportHeader(const TTransportHeader& header);

// The header at the start of bytes; false when fewer than 24 bytes are there or the
// signature is wrong.
bool ReadTransportHeader(QByteArrayView bytes, TTransportHeader& header);

} // namespace qn
