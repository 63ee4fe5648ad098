#pragma once

#include <QByteArray>
#include <QList>

namespace qn {

// Collects received bytes into lines ended by CR, LF or CR LF, so that a line cut into two
// receives is read whole. A line longer than the cap is dropped up to its end, so that it
// costs neither memory nor the line after it.
class TLineBuffer {
public:
    explicit TLineBuffer(qsizetype maxLineBytes = 1024)
        : m_maxLineBytes(maxLineBytes)
    {
    }

    // The lines completed by these bytes, without their line ends.
    QList<QByteArray> Append(QByteArrayView bytes);
    void Clear();

private:
    qsizetype m_maxLineBytes;
    QByteArray m_pending;
    bool m_skipping = false; // inside an overlong line
    bool m_afterCR = false;  // an LF right after CR ends no further line
};

} // namespace qn
