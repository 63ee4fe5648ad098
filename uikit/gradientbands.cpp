#include "uikit/gradientbands.h"

#include <QPainter>

#include <cmath>

namespace qn {

namespace {

// The default floating-point rounding mode rounds half to even, as the class library did.
int roundHalfEven(double value)
{
    return int(std::nearbyint(value));
}

int channelStep(int from, int to, int band, int count)
{
    return qBound(0, from + roundHalfEven(double(band) * (to - from) / count), 255);
}

} // namespace

void FillGradientBands(QPainter& painter, TColor from, TColor to, bool horizontal, const QRect& rect, int count)
{
    if (count <= 0)
        count = 1;
    const QColor start = ColorToQColor(from);
    const QColor end = ColorToQColor(to);
    if (!start.isValid() || !end.isValid() || rect.isEmpty())
        return;
    const int extent = horizontal ? rect.width() : rect.height();
    const double band = double(extent) / count;
    const int bandWidth = int(std::trunc(band)) + 1;
    // With more bands than pixels, a band that the next one paints over entirely is left out
    // where painting over hides it (opaque colours, plain blending).
    const QPainter::CompositionMode mode = painter.compositionMode();
    const bool hidden = painter.opacity() >= 1.0 && (mode == QPainter::CompositionMode_SourceOver || mode == QPainter::CompositionMode_Source);
    for (int i = 0; i < count; ++i) {
        const int first = roundHalfEven(i * band);
        const int last = qMin(first + bandWidth, extent);
        if (last <= first || (hidden && i + 1 < count && roundHalfEven((i + 1) * band) == first))
            continue;
        const QColor color(channelStep(start.red(), end.red(), i, count),
            channelStep(start.green(), end.green(), i, count),
            channelStep(start.blue(), end.blue(), i, count));
        const QRect piece = horizontal ? QRect(rect.left() + first, rect.top(), last - first, rect.height())
                                       : QRect(rect.left(), rect.top() + first, rect.width(), last - first);
        painter.fillRect(piece, color);
    }
}

} // namespace qn
