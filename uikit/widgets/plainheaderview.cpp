/*
 * Paints each header section itself: a vertical gradient from the palette's button colour,
 * one-pixel edge fills in a darkened window colour, then the style's own caption and sort arrow,
 * clipped to the section. Only the background and the edges are replaced; where the caption and
 * the arrow go is still up to the style.
 */
#include "uikit/widgets/plainheaderview.h"

#include <QLinearGradient>
#include <QPainter>
#include <QStyleOptionHeader>

#include <algorithm>

namespace qn {

TPlainHeaderView::TPlainHeaderView(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent)
{
}

void TPlainHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // An empty or inverted rectangle has nothing to paint.
    if (!rect.isValid())
        return;
    QStyleOptionHeader option;
    initStyleOption(&option);
    // Adds this logical index's caption, sort state and position to the header-wide option.
    initStyleOptionForIndex(&option, logicalIndex);
    option.rect = rect;
    const QPalette& colors = option.palette;
    const QColor button = colors.button().color();
    // Top to bottom, from 8% lighter to 4% darker than the button colour.
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, button.lighter(108));
    gradient.setColorAt(1, button.darker(104));
    painter->fillRect(rect, gradient);
    // Edges as one-pixel fills: a line is drawn pixel by pixel, a fill row by row.
    const QColor edge = colors.window().color().darker(140);
    if (orientation() == Qt::Horizontal) {
        painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), edge);
        // A separator on the right, inset 3 pixels at the top and bottom; max keeps the height at
        // zero for sections under 6 pixels high. Example: a 21-pixel-high section gets rows 3 to
        // 17.
        painter->fillRect(QRect(rect.right(), rect.top() + 3, 1, std::max(0, rect.height() - 6)), edge);
    } else {
        painter->fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), edge);
        // A vertical header is the other way round: a full right edge and a bottom separator inset
        // 3 pixels at each end.
        painter->fillRect(QRect(rect.left() + 3, rect.bottom(), std::max(0, rect.width() - 6), 1), edge);
    }
    // The caption and a sort arrow as the style places them.
    painter->save();
    // Keeps the caption and the arrow inside this section.
    painter->setClipRect(rect);
    QStyleOptionHeader part = option;
    // The label rectangle is asked with the whole-section option, so the style places the caption
    // within the section.
    part.rect = style()->subElementRect(QStyle::SE_HeaderLabel, &option, this);
    if (part.rect.isValid())
        style()->drawControl(QStyle::CE_HeaderLabel, &part, painter, this);
    if (option.sortIndicator != QStyleOptionHeader::None) {
        part.rect = style()->subElementRect(QStyle::SE_HeaderArrow, &option, this);
        style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &part, painter, this);
    }
    painter->restore();
}

} // namespace qn
