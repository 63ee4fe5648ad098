#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace qn {

// The probe a client sends and the answer a server gives: 4 bytes check value (little-endian),
// then the ANSI payload "name,port".
inline constexpr QByteArrayView kDiscoveryProbe = "blah";
inline constexpr qsizetype kDiscoveryMinAnswer = 5;
inline constexpr qsizetype kDiscoveryMaxAnswer = 512;

// (sum of the bytes mod 256) * 256 + XOR of the bytes.
quint32 DiscoveryCheckValue(QByteArrayView payload);

// A whole answer datagram for a payload (used by responders).
QByteArray DiscoveryAnswerDatagram(QByteArrayView payload);

struct TDiscoveryAnswer {
    QString name; // text before the first comma
    QString port; // text after it
};

// Answers come unauthenticated from the network and end up in the address list and in rich
// text: only a datagram of 5..512 bytes with the right check value, a host name or IPv4 text
// and a decimal port 1..65535 passes.
std::optional<TDiscoveryAnswer> ParseDiscoveryAnswer(QByteArrayView datagram);

// Letters, digits, "-" and "." in labels of 1..63 characters, 253 characters at most.
bool IsHostNameText(QStringView text);

} // namespace qn
