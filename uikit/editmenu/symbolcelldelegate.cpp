/*
 * Paints the symbol picker's cells by hand, shrinking each cell's font with FittingPointSize until
 * the symbol fits the cell width.
 */
#include "uikit/editmenu/symbolcelldelegate.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace qn {

int FittingPointSize(const QFont& font, const QString& text, int width)
{
    QFont sized = font;
    // A font set in pixels reports a point size of -1, so 9 points is the starting size then.
    int points = sized.pointSize() > 0 ? sized.pointSize() : 9;
    sized.setPointSize(points);
    // Example: a symbol 30 pixels wide at 9 points in a 20 pixel cell steps down through 8, 7 and
    // so on until it fits or reaches 4. Size 4 is returned even if the symbol is still too wide.
    while (QFontMetrics(sized).horizontalAdvance(text) > width && points > 4)
        sized.setPointSize(--points);
    return points;
}

void TSymbolCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(option.rect, selected ? QColor(0, 128, 255) : QColor(Qt::white));
    const QString text = index.data(Qt::DisplayRole).toString();
    QFont font = option.font;
    font.setPointSize(FittingPointSize(font, text, option.rect.width()));
    painter->setFont(font);
    painter->setPen(selected ? Qt::white : Qt::black);
    painter->drawText(option.rect, Qt::AlignCenter, text);
    if ((option.state & QStyle::State_HasFocus) && option.widget) {
        QStyleOptionFocusRect focus;
        focus.initFrom(option.widget);
        focus.rect = option.rect.adjusted(1, 1, -1, -1);
        option.widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, option.widget);
    }
    painter->restore();
}

} // namespace qn
