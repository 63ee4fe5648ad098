/*
 * Shows a data set's rows as a flat list whose cells are drawn from mini-HTML, with each row's
 * height measured from its text. The constructor hands the model a measuring callback,
 * MeasureText, which wraps text to a share of the viewport width or of a column's width. Any
 * change of width, font, columns, images or minimum text clears the heights through Remeasure, and
 * paintEvent measures again only the rows on screen. The data set's current record and the view's
 * current row follow each other in both directions, with m_syncing stopping the echo. Header
 * changes restart a single-shot timer that writes the layout to LayoutFile.
 */
#include "phonedesk/databinding/datasettreeview.h"

#include "dataset/virtualdataset.h"
#include "phonedesk/databinding/headerlayout.h"
#include "phonedesk/databinding/htmlrowdelegate.h"
#include "phonedesk/databinding/rowrecord.h"
#include "uikit/dragimage/dragpicture.h"
#include "uikit/dragimage/dragrecord.h"
#include "uikit/paint/splitgradientfill.h"

#include <QDrag>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <set>

namespace qn {

namespace {

// Each header change restarts the timer, so dragging a column edge gives one save once the
// dragging pauses, not one save per pixel.
constexpr int kSaveLayoutDelayMs = 300;
// A few rounds of measuring settle the rows a paint shows; each round shows more rows only
// when the rows measured were lower than thought.
constexpr int kMeasureRounds = 3;

// A pixel size, not a point size, so the text keeps the same number of pixels whatever the
// screen's DPI.
QFont TahomaPixels(int pixels)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    return font;
}

} // namespace

TDataSetTreeView::TDataSetTreeView(TVirtualDataset& dataSet, QWidget* parent) : QTreeView(parent)
{
    m_model = new TDataSetRowsModel(dataSet, this);
    setModel(m_model);
    m_delegate = new THtmlRowDelegate(viewport(), this);
    setItemDelegate(m_delegate);

    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(false);
    setAllColumnsShowFocus(true);
    // Scrolling by rows: the scroll bar counts every row without measuring or loading them.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    setFont(TahomaPixels(13));
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::white);
    colors.setColor(QPalette::Text, Qt::black);
    colors.setColor(QPalette::WindowText, Qt::black);
    // The selection is the gradient drawn behind the row.
    colors.setColor(QPalette::Highlight, Qt::transparent);
    colors.setColor(QPalette::HighlightedText, Qt::black);
    setPalette(colors);

    header()->setVisible(false);
    header()->setStretchLastSection(true);
    header()->setFont(TahomaPixels(12));
    header()->setMinimumSectionSize(kMinColumnWidth);
    header()->setMaximumSectionSize(kMaxColumnWidth);
    header()->setSectionsMovable(true);
    connect(header(), &QHeaderView::sectionResized, this, &TDataSetTreeView::HeaderChanged);
    connect(header(), &QHeaderView::sectionMoved, this, &TDataSetTreeView::HeaderChanged);
    m_saveLayout.setSingleShot(true);
    m_saveLayout.setInterval(kSaveLayoutDelayMs);
    connect(&m_saveLayout, &QTimer::timeout, this, [this] { SaveColumnLayout(); });

    m_model->SetMeasure([this](const QString& html, int column) { return MeasureText(html, column); });
    connect(m_model, &TDataSetRowsModel::CurrentRowChanged, this, &TDataSetTreeView::SelectRow);
    // Puts the selection on the data set's current record as soon as the view exists, before any
    // cursor move is signalled.
    SelectRow(m_model->CurrentRow());
}

TDataSetTreeView::~TDataSetTreeView()
{
    // A running timer means a header change not yet written; saving here keeps that change when
    // the widget goes away.
    if (m_saveLayout.isActive() && AutoSaveLayout)
        SaveColumnLayout();
}

void TDataSetTreeView::SetImages(const TImageList* images)
{
    m_images = images;
    m_delegate->SetImages(images);
    Remeasure();
}

void TDataSetTreeView::SetMinHeightText(const QString& text)
{
    m_minHeightText = text;
    Remeasure();
}

void TDataSetTreeView::SetFontSize(int pointSize)
{
    QFont changed = font();
    changed.setPointSize(pointSize);
    setFont(changed); // the font change re-measures
}

void TDataSetTreeView::AddColumn(const TColumnTemplate& column)
{
    m_model->AddColumn(column);
    m_delegate->HasColumns = true;
    header()->resizeSection(m_model->columnCount() - 1, column.width);
}

void TDataSetTreeView::SetupHeader()
{
    header()->setVisible(true);
    header()->setFixedHeight(kHeaderHeight);
    header()->setStretchLastSection(true);
    if (!LayoutFile.isEmpty())
        LoadColumnLayout();
}

bool TDataSetTreeView::SaveColumnLayout()
{
    // Stopping first means a save made by hand also cancels the pending automatic one, even when
    // there is no file.
    m_saveLayout.stop();
    return !LayoutFile.isEmpty() && SaveHeaderLayout(*header(), LayoutFile);
}

bool TDataSetTreeView::LoadColumnLayout()
{
    if (LayoutFile.isEmpty())
        return false;
    const bool loaded = LoadHeaderLayout(*header(), LayoutFile, kMinColumnWidth, kMaxColumnWidth);
    // Loading is no change of the user's: nothing to save back.
    m_saveLayout.stop();
    return loaded;
}

void TDataSetTreeView::HeaderChanged()
{
    // Column widths decide the wrap width of each cell, so every height has to be measured again.
    Remeasure();
    if (AutoSaveLayout && !LayoutFile.isEmpty())
        m_saveLayout.start();
}

void TDataSetTreeView::Remeasure()
{
    m_model->ResetHeights();
    // Zeroing the cached minimum makes it measured again at the new width or font.
    m_minHeight = 0;
    // Makes the view recompute row positions from the cleared heights; the update then runs
    // paintEvent, which measures the rows shown.
    scheduleDelayedItemsLayout();
    viewport()->update();
}

int TDataSetTreeView::MeasureText(const QString& html, int column) const
{
    // For example, a 500 px viewport with no column gives 400 px, and a 150 px column gives 135
    // px; the floor of 1 keeps a zero-wide column from giving width 0.
    const int width = std::max(1, column < 0 ? int(viewport()->width() * kRowTextShare)
                                             : int(header()->sectionSize(column) * kCellTextShare));
    const int box = TDataSetRowsModel::kMaxRowHeight;
    int height = MeasureHtmlHeight(font(), m_images, width, box, html);
    if (column >= 0 && !m_minHeightText.isEmpty()) {
        // Measured once per Remeasure, at the width of the first column that asks, and then reused
        // for every cell.
        if (m_minHeight == 0)
            m_minHeight = MeasureHtmlHeight(font(), m_images, width, box, m_minHeightText);
        // Magnitudes are compared: a cell 14 high against a minimum of 30 becomes 30.
        if (std::abs(height) < std::abs(m_minHeight))
            height = m_minHeight;
    }
    return height;
}

void TDataSetTreeView::MeasureVisibleRows()
{
    for (int round = 0; round < kMeasureRounds; ++round) {
        // An invalid index at the top means no rows are shown, so there is nothing to measure.
        const QModelIndex top = indexAt(QPoint(0, 0));
        if (!top.isValid())
            return;
        const QModelIndex bottom = indexAt(QPoint(0, viewport()->height() - 1));
        // When the rows end above the viewport's bottom, the range runs to the last row.
        const int last = bottom.isValid() ? bottom.row() : m_model->rowCount() - 1;
        bool measured = true;
        for (int row = top.row(); row <= last && measured; ++row)
            measured = m_model->IsMeasured(row);
        if (measured)
            return;
        // Measured heights move where the bottom row falls, so the next round reads the range
        // again.
        m_model->MeasureRows(top.row(), last);
    }
}

void TDataSetTreeView::paintEvent(QPaintEvent* event)
{
    // The rows shown are loaded and measured before anything is drawn.
    MeasureVisibleRows();
    QTreeView::paintEvent(event);
}

void TDataSetTreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Painted across the whole viewport width before the cells, so the cell text lands on the
    // gradient.
    if (selectionModel() != nullptr && selectionModel()->isRowSelected(index.row(), index.parent())) {
        const QRect row(0, option.rect.y(), viewport()->width(), option.rect.height());
        DrawSelectionBackground(*painter, row);
    }
    QTreeView::drawRow(painter, option, index);
}

void TDataSetTreeView::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    // Only a width change alters the wrap width; m_measuredWidth starts at -1, so the first resize
    // always re-measures.
    if (viewport()->width() != m_measuredWidth) {
        m_measuredWidth = viewport()->width();
        Remeasure();
    }
}

void TDataSetTreeView::changeEvent(QEvent* event)
{
    QTreeView::changeEvent(event);
    // Covers SetFontSize as well as fonts inherited from a parent.
    if (event->type() == QEvent::FontChange)
        Remeasure();
}

void TDataSetTreeView::wheelEvent(QWheelEvent* event)
{
    // The wheel moves the data set by one record; the view follows its cursor.
    TVirtualDataset& dataSet = m_model->DataSet();
    const int delta = event->angleDelta().y();
    // A negative y is the wheel turned toward the user, which means the next record; each event
    // moves one record whatever the size of delta.
    if (dataSet.Active() && delta < 0 && !dataSet.Eof())
        dataSet.Next();
    else if (dataSet.Active() && delta > 0 && !dataSet.Bof())
        dataSet.Prior();
    // Always accepted, so QTreeView's own pixel or row scrolling never runs.
    event->accept();
}

void TDataSetTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    // While SelectRow is setting the current row, the change came from the data set and is not
    // sent back to it.
    if (!m_syncing && current.isValid())
        m_model->MoveToRow(current.row());
}

void TDataSetTreeView::SelectRow(int row)
{
    // Negative or out-of-range rows leave the selection as it is.
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_syncing = true;
    const QModelIndex index = m_model->index(row, 0);
    // ClearAndSelect with Rows replaces any multi-selection with the whole current row.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
    m_syncing = false;
}

void TDataSetTreeView::ScrollPage(bool down)
{
    const QModelIndex index = moveCursor(down ? MovePageDown : MovePageUp, Qt::NoModifier);
    if (index.isValid())
        setCurrentIndex(index);
}

TRecordDragContent TDataSetTreeView::SelectedDragContent() const
{
    std::set<int> selected;
    // The set sorts rows and drops repeats: ranges 2..4 and 3..6 give 2, 3, 4, 5, 6 once each.
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            selected.insert(row);
    }
    const QList<int> rows(selected.begin(), selected.end());
    return CollectDragRecords(
        rows, [this](int row) { return m_model->Row(row, true); }, m_model->DataSet().FieldDefs(), DragFields,
        kDragRecordStreamSize);
}

void TDataSetTreeView::startDrag(Qt::DropActions supportedActions)
{
    // Whatever actions are offered, the drag is copy only.
    Q_UNUSED(supportedActions);
    const TRecordDragContent content = SelectedDragContent();
    // Starts no drag when no row was collected.
    if (content.rows == 0)
        return;
    auto* data = new QMimeData;
    data->setText(content.texts.join(u'\n').trimmed());
    SetDragRecord(*data, DragRecordName, content.stream);
    QDrag drag(this);
    // The QDrag takes ownership of the mime data, so it is not deleted here.
    drag.setMimeData(data);
    // The picture shows only the current row, and only when a template is set.
    if (const auto row = m_model->Row(currentIndex().row(), true); row != nullptr && !DragTemplate.isEmpty()) {
        const QString text = FillRecordTemplate(DragTemplate, TRowRecord(m_model->DataSet().FieldDefs(), *row));
        const QImage picture = RenderHtmlToImage(text, m_images, font());
        drag.setPixmap(QPixmap::fromImage(picture));
        // The bottom-right pixel is the hot spot, so the picture sits above and to the left of the
        // cursor.
        drag.setHotSpot(QPoint(picture.width() - 1, picture.height() - 1));
    }
    // exec blocks until the drop ends, so a QDrag on the stack lives long enough.
    drag.exec(Qt::CopyAction, Qt::CopyAction);
}

} // namespace qn
