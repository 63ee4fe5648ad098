#pragma once

#include "foundation/base/exception.h"
#include "uikit/colors.h"

#include <QList>
#include <QRgb>

namespace qn {

// Raised for a step outside the gradient's table.
class EInvalidIndex : public Exception {
public:
    using Exception::Exception;
};

// A stepped colour run from a start colour towards an end colour. The table of step colours
// is computed on first use and again after a colour or the step count changed; the end
// colour itself is never reached.
class TGradient {
public:
    TColor StartColor() const { return m_start; }
    TColor EndColor() const { return m_end; }
    int Steps() const { return m_steps; }
    void SetStartColor(TColor color);
    void SetEndColor(TColor color);
    void SetSteps(int steps);

    // Colour of step i, 0 <= i < steps; any other index raises "Index out of range".
    QRgb GetColor(int i) const;

private:
    TColor m_start = clWhite;
    TColor m_end = clBlack;
    int m_steps = 128;
    mutable QList<QRgb> m_table;
};

} // namespace qn
