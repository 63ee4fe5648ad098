#include "uikit/menudraw/measureitem.h"

#include <algorithm>

namespace qn {

QSize MeasureItemSize(const TItemMeasure& item)
{
    // The text height never counts for less than a full line.
    const int h = std::max(item.text.height(), item.lineHeight);
    int width = 0;
    int height = 0;
    if (item.separator) {
        // For a separator with bannerHeightExtra 17, the height is 17 + 8 = 25. Its width,
        // checkWidth, is subtracted again below unless checks sit in the menu and the style is not
        // Win97.
        height = item.bannerHeightExtra + 8;
        width = item.checkWidth;
    } else if (item.menuHasImages) {
        height = std::max(h, item.imageSize.height()) + item.bannerHeightExtra + 4;
        width = item.imageSize.width() + item.text.width() + item.bannerWidthExtra + 4;
    } else {
        height = h + item.bannerHeightExtra + 4;
        width = item.text.width() + item.bannerWidthExtra + 4;
        // Win97 items without images widen by their own height.
        if (item.style == TOxm::oxmWin97)
            width += height;
    }
    if (!item.checksInMenu || item.style == TOxm::oxmWin97)
        width -= item.checkWidth;
    if (!item.separator && !item.textEmpty)
        width += 2 * item.fontHeight;
    width += 5;
    return QSize(std::max(1, width), height);
}

} // namespace qn
