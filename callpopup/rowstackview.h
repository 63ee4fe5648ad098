#pragma once

#include "callpopup/rowstack.h"

#include <QAbstractItemView>

namespace qn {

// A list view whose rows lie one under the other, each as high as its size hint and as wide
// as the view. Row tops are kept, so inserting or changing a row measures that row only and
// moves the tops on its shorter side (a row inserted at the top moves none), instead of laying
// out every row again.
class TRowStackView : public QAbstractItemView {
    Q_OBJECT
public:
    explicit TRowStackView(QWidget* parent = nullptr);

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    // Measures every row again.
    void doItemsLayout() override;
    void reset() override;
    void setModel(QAbstractItemModel* model) override;
    // The height of all rows.
    int ContentHeight() const { return m_rows.TotalHeight(); }

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int first, int last) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int first, int last) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles = {}) override;

private:
    int RowHeight(int row) const;
    std::vector<int> RowHeights(int first, int last) const;
    // The scroll range and a repaint after the rows changed.
    void RowsMoved();

    TRowStack m_rows;
};

} // namespace qn
