#include "linehub/calls/callnoteparts.h"

#include <QRandomGenerator>

#include <array>

namespace qn {

QByteArray NewNoteBoundary()
{
    std::array<quint32, 4> random {};
    QRandomGenerator::system()->fillRange(random.data(), random.size());
    // 15 bytes make 20 base64 characters without padding.
    return QByteArrayLiteral("=-") + QByteArray(reinterpret_cast<const char*>(random.data()), 15).toBase64();
}

} // namespace qn
