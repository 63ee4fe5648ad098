/*
 * Paints each list entry itself. The background comes from the marked state or the row's parity,
 * and the text is elided to the part of the list that is visible. sizeHint keeps the base class's
 * width but sets its own height.
 */
#include "uikit/dialogs/stripedlistdelegate.h"

#include "uikit/colors.h"

#include <QAbstractItemView>
#include <QPainter>

namespace qn {

namespace {

constexpr TColor oddRowColor = RGBColor(0xFE, 0xF4, 0xBC);

} // namespace

void TStripedListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Focus alone counts as marked, so the current entry is highlighted even when it is not
    // selected.
    const bool marked = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
    // Row 0 is white, row 1 pale yellow, row 2 white, and so on.
    const TColor background = marked ? clHighlight : index.row() % 2 ? oddRowColor : clWhite;
    // A list lays an entry out as wide as its text; it is shown only as wide as the list.
    QRect entry = option.rect;
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        entry.setRight(qMin(entry.right(), view->viewport()->width() - 1));
    painter->save();
    painter->fillRect(entry, ColorToQColor(background));
    painter->setPen(ColorToQColor(marked ? clHighlightText : clWindowText));
    painter->setFont(option.font);
    // The text sits 5 pixels in from the left, 1 down from the top and 1 in from the right.
    const QRect textRect = entry.adjusted(5, 1, -1, 0);
    const QString text = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
        textRect.width());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter->restore();
}

QSize TStripedListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The height is at least kItemHeight, or more when the font needs it: a font height of 20
    // gives 22.
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), qMax(kItemHeight, option.fontMetrics.height() + 2));
}

} // namespace qn
