/*
 * Implements a one-column item view on a TRowStack of delegate size hints. Model signals for rows
 * under the root insert, drop or re-measure just those rows, then RowsMoved resets the scroll
 * range and repaints. Geometry, hit tests, keys, selection and painting read tops from the stack
 * and subtract the scroll bar value, which is the offset in pixels. setModel, reset and the
 * model's layoutChanged rebuild the whole stack.
 */
#include "callpopup/rowstackview.h"

#include <QCursor>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

#include <algorithm>

namespace qn {

namespace {
constexpr int kScrollStep = 20;
}

TRowStackView::TRowStackView(QWidget* parent)
    : QAbstractItemView(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void TRowStackView::setModel(QAbstractItemModel* model)
{
    // Drops the lambda tied to the old model, so its layout changes no longer rebuild this view.
    if (this->model() != nullptr)
        disconnect(this->model(), &QAbstractItemModel::layoutChanged, this, nullptr);
    QAbstractItemView::setModel(model);
    // Heights may all have changed: measured again at once, not on the view's later pass.
    if (model != nullptr)
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] { doItemsLayout(); });
    doItemsLayout();
}

int TRowStackView::RowHeight(int row) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex index = model()->index(row, 0, rootIndex());
    // Negative hints count as 0, so tops never go backwards.
    return std::max(0, itemDelegateForIndex(index)->sizeHint(option, index).height());
}

std::vector<int> TRowStackView::RowHeights(int first, int last) const
{
    std::vector<int> heights;
    heights.reserve(size_t(std::max(0, last - first + 1)));
    for (int row = first; row <= last; ++row)
        heights.push_back(RowHeight(row));
    return heights;
}

void TRowStackView::RowsMoved()
{
    updateGeometries();
    viewport()->update();
}

void TRowStackView::doItemsLayout()
{
    // rowCount 0 gives last -1, and RowHeights then returns no heights.
    m_rows.Reset(model() != nullptr ? RowHeights(0, model()->rowCount(rootIndex()) - 1) : std::vector<int>());
    RowsMoved();
    QAbstractItemView::doItemsLayout();
}

void TRowStackView::reset()
{
    QAbstractItemView::reset();
    doItemsLayout();
}

void TRowStackView::rowsInserted(const QModelIndex& parent, int first, int last)
{
    // Only rows directly under the root are in the stack.
    if (parent == rootIndex()) {
        m_rows.Insert(first, RowHeights(first, last));
        RowsMoved();
    }
    QAbstractItemView::rowsInserted(parent, first, last);
}

void TRowStackView::rowsAboutToBeRemoved(const QModelIndex& parent, int first, int last)
{
    // Runs while the model still has the rows, so first..last match rows in the stack.
    QAbstractItemView::rowsAboutToBeRemoved(parent, first, last);
    if (parent == rootIndex()) {
        m_rows.Remove(first, last);
        RowsMoved();
    }
}

void TRowStackView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    if (!topLeft.isValid() || topLeft.parent() != rootIndex())
        return;
    // Rows past the stack's end are cut off, so a change for rows 4..9 in an 8-row stack
    // re-measures 4..7.
    m_rows.Change(topLeft.row(), RowHeights(topLeft.row(), std::min(bottomRight.row(), m_rows.Count() - 1)));
    RowsMoved();
}

int TRowStackView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

QRect TRowStackView::visualRect(const QModelIndex& index) const
{
    // Rows the stack does not hold give an empty rect, which scrollTo takes as nothing to do.
    if (!index.isValid() || index.parent() != rootIndex() || index.row() >= m_rows.Count())
        return {};
    const int row = index.row();
    // A row with top 120 and the bar at 100 is drawn 20 pixels down the viewport.
    return {0, m_rows.Top(row) - verticalOffset(), viewport()->width(), m_rows.Height(row)};
}

QModelIndex TRowStackView::indexAt(const QPoint& point) const
{
    if (model() == nullptr || point.x() < 0 || point.x() >= viewport()->width())
        return {};
    const int row = m_rows.RowAt(point.y() + verticalOffset());
    return row < 0 ? QModelIndex() : model()->index(row, 0, rootIndex());
}

void TRowStackView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const QRect rect = visualRect(index);
    if (!rect.isValid())
        return;
    const int height = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    // EnsureVisible scrolls only as far as needed, and by the top first when a row is taller than
    // the viewport; with the bar at 0, a viewport 100 high and a row from 80 to 129, the value
    // becomes 30. The bar clamps values to its range.
    if (hint == PositionAtTop || (hint == EnsureVisible && rect.top() < 0))
        bar->setValue(bar->value() + rect.top());
    else if (hint == PositionAtBottom || (hint == EnsureVisible && rect.bottom() >= height))
        bar->setValue(bar->value() + rect.bottom() + 1 - height);
    else if (hint == PositionAtCenter)
        bar->setValue(bar->value() + rect.center().y() - height / 2);
}

QModelIndex TRowStackView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const int rows = m_rows.Count();
    if (rows == 0)
        return {};
    // Without a current row, Up, Down, Previous and Next all give row 0.
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    int row = current;
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious: row = std::max(0, current - 1); break;
    case MoveDown:
    case MoveNext: row = std::min(rows - 1, current + 1); break;
    case MoveHome: row = 0; break;
    case MoveEnd: row = rows - 1; break;
    case MovePageUp:
    case MovePageDown: {
        // One viewport height from the current row's top, clamped into the content: top 300, a
        // viewport 200 high and PageUp land on the row at 100.
        const int step = cursorAction == MovePageUp ? -viewport()->height() : viewport()->height();
        const int from = current < 0 ? 0 : m_rows.Top(current);
        row = m_rows.RowAt(std::clamp(from + step, 0, ContentHeight() - 1));
        break;
    }
    default: break;
    }
    return model()->index(std::clamp(row, 0, rows - 1), 0, rootIndex());
}

void TRowStackView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags)
{
    const QRect area = rect.normalized();
    // A rectangle starting above the content starts at row 0; one ending below it ends at the last
    // row.
    const int first = m_rows.RowAt(std::max(0, area.top() + verticalOffset()));
    int last = m_rows.RowAt(area.bottom() + verticalOffset());
    if (last < 0)
        last = m_rows.Count() - 1;
    // The flags still apply to the empty selection, so Clear flags empty it.
    if (first < 0 || last < first) {
        selectionModel()->select(QItemSelection(), flags);
        return;
    }
    selectionModel()->select(
        QItemSelection(model()->index(first, 0, rootIndex()), model()->index(last, 0, rootIndex())), flags);
}

QRegion TRowStackView::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        // A range covers contiguous rows, so the union of its first and last rects covers them
        // all.
        const QRect top = visualRect(model()->index(range.top(), 0, rootIndex()));
        const QRect bottom = visualRect(model()->index(range.bottom(), 0, rootIndex()));
        region += top.united(bottom);
    }
    return region;
}

void TRowStackView::updateGeometries()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setSingleStep(kScrollStep);
    bar->setPageStep(viewport()->height());
    // 0 when all rows fit in the viewport.
    bar->setRange(0, std::max(0, ContentHeight() - viewport()->height()));
    QAbstractItemView::updateGeometries();
}

void TRowStackView::scrollContentsBy(int dx, int dy)
{
    // Moves the pixels already drawn; only the uncovered strip gets a paint event.
    viewport()->scroll(dx, dy);
}

void TRowStackView::paintEvent(QPaintEvent* event)
{
    if (model() == nullptr)
        return;
    QPainter painter(viewport());
    const QRect area = event->rect();
    // Paints from the row under the top of the damaged area and stops at the first row below its
    // bottom.
    int row = m_rows.RowAt(area.top() + verticalOffset());
    if (row < 0)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex current = currentIndex();
    const QModelIndex hovered = indexAt(viewport()->mapFromGlobal(QCursor::pos()));
    for (; row < m_rows.Count(); ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        option.rect = visualRect(index);
        if (option.rect.top() > area.bottom())
            break;
        option.state = QStyle::State_Enabled;
        if (selectionModel() != nullptr && selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (index == current && hasFocus())
            option.state |= QStyle::State_HasFocus;
        if (index == hovered)
            option.state |= QStyle::State_MouseOver;
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

} // namespace qn
