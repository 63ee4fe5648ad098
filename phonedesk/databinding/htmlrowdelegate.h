#pragma once

#include <QStyledItemDelegate>

namespace qn {

class TImageList;

// Draws a row's (or a cell's) mini-HTML as the rows model fills it: without columns inside
// the left 80 % of the view, shrinking its fonts when the text did not fit; cells other than
// the height column end with an ellipsis instead of wrapping. The selection background is
// the view's; this delegate draws text only.
class THtmlRowDelegate : public QStyledItemDelegate {
public:
    static constexpr double kRowTextShare = 0.8;

    explicit THtmlRowDelegate(QWidget* viewport, QObject* parent = nullptr);

    void SetImages(const TImageList* images) { m_images = images; }
    const TImageList* Images() const { return m_images; }
    bool HasColumns = false;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QWidget* m_viewport;
    const TImageList* m_images = nullptr;
};

} // namespace qn
