/*
 * Builds and checks discovery answers, which are a 4-byte little-endian check value followed by
 * "name,port" text. Parsing rejects by size first, then by check value, then by each half of the
 * text.
 */
#include "dataclient/discovery/discoveryanswer.h"

#include "foundation/text/win1252.h"

#include <QtEndian>

namespace qn {

quint32 DiscoveryCheckValue(QByteArrayView payload)
{
    quint8 sum = 0;
    quint8 bits = 0;
    for (const char byte : payload) {
        sum = quint8(sum + quint8(byte));
        bits ^= quint8(byte);
    }
    // The sum fills the upper byte and the XOR the lower. For example, FF FF 02 sums to 0 after
    // wrapping and XORs to 02, giving 0x0002.
    return quint32(sum) * 256 + bits;
}

QByteArray DiscoveryAnswerDatagram(QByteArrayView payload)
{
    QByteArray datagram(4, '\0');
    qToLittleEndian(DiscoveryCheckValue(payload), datagram.data());
    datagram.append(payload);
    return datagram;
}

bool IsHostNameText(QStringView text)
{
    if (text.isEmpty() || text.size() > 253)
        return false;
    // tokenize keeps empty parts, so a leading, trailing or doubled dot yields an empty label that
    // fails.
    for (const QStringView label : text.tokenize(u'.')) {
        if (label.isEmpty() || label.size() > 63 || label.front() == u'-' || label.back() == u'-')
            return false;
        for (const QChar ch : label) {
            const char16_t c = ch.unicode();
            const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-';
            if (!ok)
                return false;
        }
    }
    return true;
}

namespace {

bool IsPortText(QStringView text)
{
    if (text.isEmpty() || text.size() > 5)
        return false;
    for (const QChar ch : text)
        if (ch < u'0' || ch > u'9')
            return false;
    // Only one to five digits reach here, so the range check drops 0 and 65536..99999.
    const int port = text.toInt();
    return port >= 1 && port <= 65535;
}

} // namespace

std::optional<TDiscoveryAnswer> ParseDiscoveryAnswer(QByteArrayView datagram)
{
    if (datagram.size() < kDiscoveryMinAnswer || datagram.size() > kDiscoveryMaxAnswer)
        return std::nullopt;
    const QByteArrayView payload = datagram.sliced(4);
    if (qFromLittleEndian<quint32>(datagram.data()) != DiscoveryCheckValue(payload))
        return std::nullopt;
    const QString text = Win1252::decode(payload);
    const qsizetype comma = text.indexOf(u',');
    TDiscoveryAnswer answer;
    if (comma >= 0) {
        answer.name = text.left(comma);
        answer.port = text.mid(comma + 1);
    } else {
        answer.port = text; // no comma: the whole payload is the text after it
    }
    // Without a comma the name stays empty and fails. With several commas the port holds a comma
    // and fails.
    if (!IsHostNameText(answer.name) || !IsPortText(answer.port))
        return std::nullopt;
    return answer;
}

} // namespace qn
