#pragma once

#include <QRect>
#include <QWidget>

#include <cstdlib>

namespace qn::test {

// True when the window's frame is centred in the area, to the pixel that halving may lose.
inline bool CentredIn(const QWidget& window, const QRect& area)
{
    const QPoint offset = window.frameGeometry().center() - area.center();
    return std::abs(offset.x()) <= 1 && std::abs(offset.y()) <= 1;
}

} // namespace qn::test
