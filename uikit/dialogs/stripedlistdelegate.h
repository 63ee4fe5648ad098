#pragma once

#include <QStyledItemDelegate>

namespace qn {

// The entries of the input box's list: white and pale yellow in turn, the selected or
// focused entry in the highlight colours, the text cut with an ellipsis; 19 pixels high.
class TStripedListDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int kItemHeight = 19;
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace qn
