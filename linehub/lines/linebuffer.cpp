/*
 * Splits a byte stream into lines across Append calls. The unfinished line, the overlong-line flag
 * and the after-CR flag are kept between calls, and Clear resets all three.
 */
#include "linehub/lines/linebuffer.h"

namespace qn {

QList<QByteArray> TLineBuffer::Append(QByteArrayView bytes)
{
    QList<QByteArray> lines;
    for (const char c : bytes) {
        // Reading the flag before overwriting it lets "a\r" followed by "\nb\n" yield "a", "b".
        const bool wasAfterCR = m_afterCR;
        m_afterCR = c == '\r';
        if (c == '\n' && wasAfterCR)
            continue;
        if (c == '\r' || c == '\n') {
            if (!m_skipping)
                lines.append(m_pending);
            m_pending.clear();
            m_skipping = false;
            continue;
        }
        if (m_skipping)
            continue;
        // A line of exactly the cap is kept; with a cap of 20, the 21st byte starts skipping.
        if (m_pending.size() >= m_maxLineBytes) {
            m_pending.clear();
            m_skipping = true;
            continue;
        }
        m_pending.append(c);
    }
    return lines;
}

void TLineBuffer::Clear()
{
    m_pending.clear();
    m_skipping = false;
    m_afterCR = false;
}

} // namespace qn
