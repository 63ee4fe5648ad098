#pragma once

#include <QImage>
#include <QScreen>
#include <QWidget>

namespace qn::test {

// How many pixels of a colour a window shows: on the offscreen platform the screen hands out
// what the window last drew, so only a repaint changes it.
inline int ShownPixels(const QWidget& window, QRgb colour)
{
    const QImage picture = window.screen()->grabWindow(window.winId()).toImage();
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            count += (picture.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    }
    return count;
}

} // namespace qn::test
