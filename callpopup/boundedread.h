#pragma once

#include <QByteArray>

#include <optional>

class QIODevice;

namespace qn {

// Files callpopup reads whole are small; anything larger is refused.
inline constexpr qint64 kMaxReadBytes = 16 * 1024 * 1024;

// The rest of the device, or nothing when a read fails or the cap is passed.
std::optional<QByteArray> ReadWhole(QIODevice& device, qint64 maxBytes = kMaxReadBytes);

} // namespace qn
