#include "uikit/menudraw/gradient.h"

#include <QColor>

#include <cmath>

namespace qn {
namespace {

int Step(int start, int end, int steps, int i)
{
    // Truncates toward zero after scaling. From 255 to 0 over 128 steps, step 1 gives 255 -
    // trunc(1.99) = 254.
    return start - int(std::trunc(double(start - end) / steps * i));
}

} // namespace

void TGradient::SetStartColor(TColor color)
{
    // Setting an equal colour keeps the cached table.
    if (color != m_start) {
        m_start = color;
        m_table.clear();
    }
}

void TGradient::SetEndColor(TColor color)
{
    if (color != m_end) {
        m_end = color;
        m_table.clear();
    }
}

void TGradient::SetSteps(int steps)
{
    // Counts below 1 become 1, so Step never divides by zero.
    steps = qMax(1, steps);
    if (steps != m_steps) {
        m_steps = steps;
        m_table.clear();
    }
}

QRgb TGradient::GetColor(int i) const
{
    if (i < 0 || i >= m_steps)
        throw EInvalidIndex(QStringLiteral("Index out of range"));
    // The table is built on demand inside const GetColor, which is why it is mutable. The index is
    // checked first, so a bad index builds nothing.
    if (m_table.isEmpty()) {
        const QColor start = ColorToQColor(m_start);
        const QColor end = ColorToQColor(m_end);
        m_table.reserve(m_steps);
        for (int step = 0; step < m_steps; ++step)
            m_table.append(qRgb(Step(start.red(), end.red(), m_steps, step),
                                Step(start.green(), end.green(), m_steps, step),
                                Step(start.blue(), end.blue(), m_steps, step)));
    }
    return m_table.at(i);
}

} // namespace qn
