#pragma once

#include <QStyledItemDelegate>

namespace qn {

// Rows of the server list are rich text: the entry, and for a discovered server its port in
// red. Selected or focused rows are drawn on gold, the others on white.
inline constexpr QRgb kServerRowSelected = 0xFFFFE179;

// The markup of one entry; the port is empty for entries not found by discovery. Both are
// escaped.
QString ServerEntryMarkup(const QString& entry, const QString& discoveredPort);
// Draws the markup in the row's rectangle.
void PaintServerEntry(QPainter& painter, const QRect& rect, const QString& markup, bool selected);

class TServerEntryDelegate : public QStyledItemDelegate {
public:
    // Role of the discovered port in the model.
    static constexpr int kPortRole = Qt::UserRole + 1;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace qn
