#include "uikit/systemcolors.h"

#include <array>
#include <atomic>

namespace qn {

namespace {

constexpr quint32 bgr(quint32 rrggbb)
{
    return ((rrggbb >> 16) & 0xFF) | (rrggbb & 0xFF00) | ((rrggbb & 0xFF) << 16);
}

constexpr std::array<quint32, SystemColorCount> defaultColors{
    bgr(0xC8C8C8), // scroll bar
    bgr(0x000000), // desktop background
    bgr(0x99B4D1), // active caption
    bgr(0xBFCDDB), // inactive caption
    bgr(0xF0F0F0), // menu
    bgr(0xFFFFFF), // window
    bgr(0x646464), // window frame
    bgr(0x000000), // menu text
    bgr(0x000000), // window text
    bgr(0x000000), // caption text
    bgr(0xB4B4B4), // active border
    bgr(0xF4F7FC), // inactive border
    bgr(0xABABAB), // application work space
    bgr(0x0078D7), // highlight
    bgr(0xFFFFFF), // highlight text
    bgr(0xF0F0F0), // button face
    bgr(0xA0A0A0), // button shadow
    bgr(0x6D6D6D), // gray text
    bgr(0x000000), // button text
    bgr(0x000000), // inactive caption text
    bgr(0xFFFFFF), // button highlight
    bgr(0x696969), // 3D dark shadow
    bgr(0xE3E3E3), // 3D light
    bgr(0x000000), // info text
    bgr(0xFFFFE1), // info background
    bgr(0x000000), // unused
    bgr(0x0066CC), // hot light
    bgr(0xB9D1EA), // gradient active caption
    bgr(0xD7E4F2), // gradient inactive caption
    bgr(0x3399FF), // menu highlight
    bgr(0xF0F0F0), // menu bar
};

// Read on every drawn colour, written rarely at start-up: relaxed atomics keep readers cheap.
std::array<std::atomic<quint32>, SystemColorCount>& table()
{
    static std::array<std::atomic<quint32>, SystemColorCount> colors;
    static const bool filled = [] {
        for (int i = 0; i < SystemColorCount; ++i)
            colors[size_t(i)].store(defaultColors[size_t(i)], std::memory_order_relaxed);
        return true;
    }();
    Q_UNUSED(filled);
    return colors;
}

} // namespace

quint32 SystemColorRGB(int index)
{
    if (index < 0 || index >= SystemColorCount)
        return 0;
    return table()[size_t(index)].load(std::memory_order_relaxed);
}

void SetSystemColorRGB(int index, quint32 rgb)
{
    if (index >= 0 && index < SystemColorCount)
        table()[size_t(index)].store(rgb & 0xFFFFFF, std::memory_order_relaxed);
}

void ResetSystemColors()
{
    for (int i = 0; i < SystemColorCount; ++i)
        table()[size_t(i)].store(defaultColors[size_t(i)], std::memory_order_relaxed);
}

} // namespace qn
