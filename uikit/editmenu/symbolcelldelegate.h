#pragma once

#include <QStyledItemDelegate>

namespace qn {

// The picker's cells: a selected cell blue (0, 128, 255) with white text, others white with
// black text; the text centred and its font made smaller, down to 4 points, until it fits;
// the current cell of a focused grid gets a focus frame.
class TSymbolCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The font size at which the text fits the width: one point less at a time, not below 4.
int FittingPointSize(const QFont& font, const QString& text, int width);

} // namespace qn
