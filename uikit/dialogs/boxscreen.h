#pragma once

#include <QRect>

namespace qn {

// The screen a box is laid out for: its size picks the fonts and caps the box's height.
// Tests pass one in.
struct TBoxScreen {
    QRect geometry;

    // The primary screen.
    static TBoxScreen Current();
    // Screens wider than this get the larger fonts.
    bool Large() const { return geometry.width() > 800; }
    // The box never grows beyond 70 % of the screen's height.
    int MaxBoxHeight() const { return qRound(geometry.height() * 0.7); }
};

} // namespace qn
