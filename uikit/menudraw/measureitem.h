#pragma once

#include "uikit/menudraw/menutypes.h"

#include <QSize>

namespace qn {

// What the size of one menu item depends on.
struct TItemMeasure {
    ToxmStyle style = TOxm::oxmWin95;
    bool separator = false;
    bool textEmpty = false;
    QSize text;             // caption (and shortcut) as drawn
    int lineHeight = 0;     // font height plus internal leading
    int fontHeight = 0;     // absolute font height
    bool menuHasImages = false;
    QSize imageSize{16, 16};
    int checkWidth = 0;
    bool checksInMenu = false;
    int bannerWidthExtra = 0;
    int bannerHeightExtra = 0;
};

// The item's width and height; the width is at least 1.
QSize MeasureItemSize(const TItemMeasure& item);

} // namespace qn
