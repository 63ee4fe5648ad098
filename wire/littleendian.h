#pragma once

#include <QByteArray>

#include <cstring>

namespace qn {

// 32-bit little-endian integers of the wire formats, independent of the host's order.
inline void AppendInt32LE(QByteArray& target, qint32 value)
{
    const auto bits = static_cast<quint32>(value);
    const char bytes[4] = { static_cast<char>(bits), static_cast<char>(bits >> 8), static_cast<char>(bits >> 16),
        static_cast<char>(bits >> 24) };
    target.append(bytes, 4);
}

inline qint32 Int32LE(const void* at)
{
    unsigned char p[4];
    std::memcpy(p, at, 4);
    return static_cast<qint32>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<quint32>(p[3]) << 24));
}

} // namespace qn
