/*
 * Paints the rows of a TDataSetRowsModel straight onto a scroll area's viewport, one mini-HTML
 * text per row or one per column cell, with rows of differing heights. The vertical scroll bar
 * counts rows, not pixels: its value is the top row. LayOut turns that value into a lazily cached
 * list of shown rows with pixel tops, and Relayout marks the list stale. Heights are measured by
 * the model through MeasureText and are dropped when width, font, template or columns change, with
 * size changes delayed so that a resize drag does not re-measure on every step. The selection
 * model and the data set's cursor follow each other, and m_syncing stops each from echoing back to
 * the other. The optional header is made with the first column, and the user's changes to it are
 * saved after a delay.
 */
#include "phonedesk/databinding/datasetrowsview.h"

#include "dataset/virtualdataset.h"
#include "foundation/timers/clock.h"
#include "phonedesk/databinding/headerlayout.h"
#include "phonedesk/databinding/headermenu.h"
#include "phonedesk/databinding/rowhint.h"
#include "phonedesk/databinding/rowrecord.h"
#include "uikit/dragimage/dragpicture.h"
#include "uikit/dragimage/dragrecord.h"
#include "uikit/minihtml/htmlhintpopup.h"
#include "uikit/paint/splitgradientfill.h"
#include "uikit/widgets/plainheaderview.h"
#include "uikit/widgets/stripscrollbar.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHelpEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>

namespace qn {

namespace {

// Each user change to the header restarts a single-shot timer, so one save follows a burst of
// changes once they have stopped for this long.
constexpr int kSaveLayoutDelayMs = 300;

// The size is set in pixels, not points, so the text does not scale with the screen's DPI setting.
QFont TahomaPixels(int pixels)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    return font;
}

} // namespace

TDataSetRowsView::TDataSetRowsView(TVirtualDataset& dataSet, QWidget* parent)
    : QAbstractScrollArea(parent), m_clock(&SystemClock())
{
    // The model and the selection model are children of the view and are deleted with it.
    m_model = new TDataSetRowsModel(dataSet, this);
    m_selection = new QItemSelectionModel(m_model, this);

    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBar(new TStripScrollBar(Qt::Vertical, this));
    // The value is a row index, so one step scrolls exactly one row.
    verticalScrollBar()->setSingleStep(1);
    setFont(TahomaPixels(13));
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::white);
    colors.setColor(QPalette::Text, Qt::black);
    colors.setColor(QPalette::WindowText, Qt::black);
    setPalette(colors);

    m_saveLayout.setSingleShot(true);
    m_saveLayout.setInterval(kSaveLayoutDelayMs);
    connect(&m_saveLayout, &QTimer::timeout, this, [this] { SaveColumnLayout(); });
    m_sizeSettled.setSingleShot(true);
    m_sizeSettled.setInterval(kSizeSettledMs);
    // When size changes stop for kSizeSettledMs, every height is measured again.
    connect(&m_sizeSettled, &QTimer::timeout, this, &TDataSetRowsView::Remeasure);
    viewport()->setMouseTracking(true);

    // The model measures through the view because the width, font and images that decide a height
    // are the view's.
    m_model->SetMeasure([this](const QString& html, int column) { return MeasureText(html, column); });
    // A reset may change the row count, so the scroll range is rebuilt as well as the layout.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        ResetScrollRange();
        Relayout();
    });
    connect(m_model, &QAbstractItemModel::dataChanged, this, &TDataSetRowsView::Relayout);
    connect(m_model, &TDataSetRowsModel::CurrentRowChanged, this, &TDataSetRowsView::SelectRow);
    // Only a current-row change that the user makes moves the data set; while SelectRow mirrors a
    // data-set move, m_syncing keeps that move from being sent back.
    connect(m_selection, &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (!m_syncing && current.isValid())
            m_model->MoveToRow(current.row());
        viewport()->update();
    });
    connect(m_selection, &QItemSelectionModel::selectionChanged, viewport(), qOverload<>(&QWidget::update));
    // The view starts on the data set's current row; a data set without one (-1) leaves nothing
    // selected.
    ResetScrollRange();
    SelectRow(m_model->CurrentRow());
}

TDataSetRowsView::~TDataSetRowsView()
{
    // A save still waiting on its timer is written now, so the user's last header change is not
    // lost.
    if (m_saveLayout.isActive() && AutoSaveLayout)
        SaveColumnLayout();
    // The hint popup is made without a parent, so the view deletes it itself.
    delete m_hint;
}

void TDataSetRowsView::SetRowTemplate(const QString& templ)
{
    m_model->SetRowTemplate(templ);
    // Another template changes every text, so stored heights are dropped.
    Remeasure();
}

void TDataSetRowsView::SetImages(const TImageList* images)
{
    m_images = images;
    Remeasure();
}

void TDataSetRowsView::SetMinHeightText(const QString& text)
{
    m_minHeightText = text;
    Remeasure();
}

void TDataSetRowsView::SetFontSize(int pointSize)
{
    QFont changed = font();
    changed.setPointSize(pointSize);
    setFont(changed); // the font change re-measures
}

QHeaderView& TDataSetRowsView::EnsureHeader()
{
    // Made with the first column: the list form has none and is opened without it.
    if (m_header != nullptr)
        return *m_header;
    // The header is a plain child of the view, which places it itself in PlaceHeader; it stays
    // hidden until SetupHeader.
    m_header = new TPlainHeaderView(Qt::Horizontal, this);
    m_header->setVisible(false);
    // The view gives the header its place; sized once here, showing it does not measure every
    // caption for a size of its own.
    m_header->resize(0, kHeaderHeight);
    // The bounds before the model: a header without them works its minimum out of the font.
    m_header->setMinimumSectionSize(kMinColumnWidth);
    m_header->setMaximumSectionSize(kMaxColumnWidth);
    m_header->setFont(TahomaPixels(12));
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The model's columns become the header's sections, one per column.
    m_header->setModel(m_model);
    m_header->setStretchLastSection(true);
    m_header->setSectionsMovable(true);
    connect(m_header, &QHeaderView::sectionResized, this, &TDataSetRowsView::SectionResized);
    // The filter on the header's viewport tracks mouse presses (m_headerPressed) and opens the
    // header menu.
    m_header->viewport()->installEventFilter(this);
    connect(m_header, &QHeaderView::sectionMoved, this, &TDataSetRowsView::HeaderChanged);
    m_headerMenu = new THeaderPopupMenu(*this);
    return *m_header;
}

void TDataSetRowsView::AddColumn(const TColumnTemplate& column)
{
    QHeaderView& header = EnsureHeader();
    m_model->AddColumn(column);
    // The header is made before the model gains the column, so the new section exists by the time
    // it is sized to the template's width.
    header.resizeSection(m_model->columnCount() - 1, column.width);
}

void TDataSetRowsView::SetupHeader()
{
    EnsureHeader().setVisible(true);
    m_header->setStretchLastSection(true);
    PlaceHeader();
    if (!LayoutFile.isEmpty())
        LoadColumnLayout();
}

void TDataSetRowsView::PlaceHeader()
{
    // Shown with the view, also when set up before the view is shown.
    if (m_header == nullptr)
        return;
    // A hidden header takes no room: the top margin drops to 0 and the viewport gets the space
    // back.
    const int height = m_header->isHidden() ? 0 : kHeaderHeight;
    setViewportMargins(0, height, 0, 0);
    const QRect shown = viewport()->geometry();
    // The header sits in the top margin, exactly over the viewport's width.
    m_header->setGeometry(shown.left(), shown.top() - height, shown.width(), height);
}

bool TDataSetRowsView::SaveColumnLayout()
{
    // A waiting save is cancelled first, so an explicit save is not followed by another one. The
    // result is false when there is no file or no header.
    m_saveLayout.stop();
    return !LayoutFile.isEmpty() && m_header != nullptr && SaveHeaderLayout(*m_header, LayoutFile);
}

bool TDataSetRowsView::LoadColumnLayout()
{
    if (LayoutFile.isEmpty())
        return false;
    const bool loaded = LoadHeaderLayout(EnsureHeader(), LayoutFile, kMinColumnWidth, kMaxColumnWidth);
    // Loading is no change of the user's: nothing to save back.
    m_saveLayout.stop();
    // A loaded layout changes the column widths, so the cell heights are measured again.
    if (loaded)
        Remeasure();
    return loaded;
}

void TDataSetRowsView::HeaderChanged()
{
    Remeasure();
    // Only what the user does on the header is his layout: columns that the view narrows to
    // its width or its owner widens for a font are not saved.
    if (m_headerPressed && AutoSaveLayout && !LayoutFile.isEmpty())
        m_saveLayout.start();
}

void TDataSetRowsView::SectionResized(int column)
{
    // A column edge dragged by the user stops at the right end of the rows.
    const int right = m_header->sectionViewportPosition(column) + m_header->sectionSize(column);
    if (m_headerPressed && right > viewport()->width()) {
        // The drag is undone beyond the right edge. For example, with a viewport 500 wide, a
        // column at 300 dragged to 260 ends at 560, so it is set to 200 (but never below
        // kMinColumnWidth); that resize comes back here, fits, and reaches HeaderChanged.
        m_header->resizeSection(column, std::max(kMinColumnWidth, m_header->sectionSize(column) - (right - viewport()->width())));
        return;
    }
    // The last column follows the view's width: that is a size change of the view, not a
    // change of the columns.
    if (!m_headerPressed && !m_narrowing && column == StretchedColumn()) {
        SizeChanged();
        return;
    }
    HeaderChanged();
}

int TDataSetRowsView::StretchedColumn() const
{
    if (m_header == nullptr || !m_header->stretchLastSection())
        return -1;
    // Positions are walked from the right end because the stretched section is the last visible
    // one in display order, which after moves need not be the last logical column.
    for (int position = m_header->count() - 1; position >= 0; --position) {
        const int column = m_header->logicalIndex(position);
        if (!m_header->isSectionHidden(column))
            return column;
    }
    return -1;
}

void TDataSetRowsView::SetSizeSettledMs(int ms)
{
    m_sizeSettled.setInterval(ms);
    // A wait already running is started over, so the new interval counts from now.
    if (m_sizeSettled.isActive())
        m_sizeSettled.start();
}

bool TDataSetRowsView::eventFilter(QObject* watched, QEvent* event)
{
    if (m_header != nullptr && watched == m_header->viewport()) {
        // A press and release bracket what the user does to the header; HeaderChanged and
        // SectionResized read m_headerPressed between them.
        if (event->type() == QEvent::MouseButtonPress)
            m_headerPressed = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            m_headerPressed = false;
        else if (event->type() == QEvent::ContextMenu && HeaderMenu) {
            m_headerMenu->SetPopupComponent(m_header);
            m_headerMenu->Popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            // The context menu is consumed, so the header shows no menu of its own.
            return true;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void TDataSetRowsView::NarrowWideColumns()
{
    // Only a shown view has its real width; a hidden one would cut a loaded layout short.
    const int width = viewport()->width();
    if (m_header == nullptr || !isVisible() || width <= 0 || m_narrowing)
        return;
    // resizeSection below calls SectionResized, which leads back here through HeaderChanged and
    // Remeasure; the flag makes that nested call return at once.
    m_narrowing = true;
    for (int column = 0; column < m_header->count(); ++column) {
        // A column wider than the viewport is cut to its width; for example, with a viewport 400
        // wide, a column 600 wide becomes 400.
        if (m_header->sectionSize(column) > width)
            m_header->resizeSection(column, width);
    }
    m_narrowing = false;
}

void TDataSetRowsView::Remeasure()
{
    // Clearing the first tick makes the next size change start a fresh period in which heights are
    // kept.
    m_firstResizeTick = -1;
    m_sizeSettled.stop();
    NarrowWideColumns();
    DropHeights();
}

void TDataSetRowsView::SizeChanged()
{
    // A hidden view is measured when it is painted; nobody waits on it.
    if (!isVisible()) {
        Remeasure();
        return;
    }
    // While the size keeps changing, heights stay for the first second; once it has settled,
    // everything is measured again.
    m_sizeSettled.start();
    // The first change notes the time; changes within kKeepHeightsMs of it keep the heights and
    // only refresh the range and layout; every change after that drops the heights at once.
    const qint64 now = m_clock->TickCount();
    if (m_firstResizeTick < 0)
        m_firstResizeTick = now;
    else if (now - m_firstResizeTick > kKeepHeightsMs) {
        DropHeights();
        return;
    }
    ResetScrollRange();
    Relayout();
}

void TDataSetRowsView::DropHeights()
{
    m_model->ResetHeights();
    // The minimum-height text is measured again on next use, at the current width and font.
    m_minHeight = 0;
    ResetScrollRange();
    Relayout();
}

void TDataSetRowsView::Relayout()
{
    m_laidOut = false;
    viewport()->update();
}

int TDataSetRowsView::MeasureText(const QString& html, int column) const
{
    // Without columns the text gets kRowTextShare of the viewport's width; a cell gets
    // kCellTextShare of its section. The width is at least 1.
    const int width = std::max(1, column < 0 ? int(viewport()->width() * kRowTextShare)
                                             : int(m_header->sectionSize(column) * kCellTextShare));
    const int box = TDataSetRowsModel::kMaxRowHeight;
    int height = MeasureHtmlHeight(font(), m_images, width, box, html);
    if (column >= 0 && !m_minHeightText.isEmpty()) {
        if (m_minHeight == 0)
            m_minHeight = MeasureHtmlHeight(font(), m_images, width, box, m_minHeightText);
        // Cells are never lower than the minimum-height text, compared by absolute value; for
        // example, a cell of 12 against a minimum of 20 becomes 20, while one of -30 stays -30.
        if (std::abs(height) < std::abs(m_minHeight))
            height = m_minHeight;
    }
    return height;
}

int TDataSetRowsView::HeightOf(int row) const
{
    (void)m_model->Row(row, true);
    // At least 1 pixel, so the layout and scroll loops that add heights always move on.
    return std::max(1, m_model->RowHeight(row));
}

void TDataSetRowsView::ResetScrollRange()
{
    // The scroll bar ends at the first row from which every row to the end fits whole. That
    // is known here only when the last rows are loaded (a short list); otherwise it ends at the
    // last row until a paint reaches the end.
    const int count = m_model->rowCount();
    const int height = viewport()->height();
    int end = std::max(count - 1, 0);
    int used = 0;
    // A hidden view measures nothing for it: it has no final size yet and is measured anew
    // when shown (a paint that reaches the end sets the range as well).
    for (int row = isVisible() ? count - 1 : -1; row >= 0; --row) {
        // An unloaded row ends the walk without loading anything, and the range ends at the last
        // row.
        if (m_model->Row(row, false) == nullptr) {
            end = count - 1;
            break;
        }
        used += std::max(1, m_model->RowHeight(row));
        if (used > height)
            break;
        end = row;
    }
    verticalScrollBar()->setRange(0, end);
}

void TDataSetRowsView::LayOut() const
{
    if (m_laidOut)
        return;
    // The list is cached until Relayout clears m_laidOut, so paint, hit tests and RowRect share
    // one layout.
    m_laidOut = true;
    m_shown.clear();
    const int count = m_model->rowCount();
    const int height = viewport()->height();
    if (count == 0 || height <= 0)
        return;
    QScrollBar* bar = verticalScrollBar();
    int used = 0;
    // Rows are filled from the scroll value down until the viewport is full; the last row may be
    // cut off.
    for (int row = std::clamp(bar->value(), 0, count - 1); row < count && used < height; ++row) {
        const int rowHeight = HeightOf(row);
        m_shown.push_back({row, used, rowHeight});
        used += rowHeight;
    }
    // m_shown is not empty here: with count and height both above 0, the loop above took at least
    // one row.
    if (m_shown.back().row == count - 1 && used <= height) {
        // The end is shown whole: rows above come in while they fit, and the scroll bar ends here.
        std::vector<TShownRow> above;
        for (int row = m_shown.front().row - 1; row >= 0; --row) {
            const int rowHeight = HeightOf(row);
            if (used + rowHeight > height)
                break;
            above.push_back({row, 0, rowHeight});
            used += rowHeight;
        }
        m_shown.insert(m_shown.begin(), above.rbegin(), above.rend());
        int top = 0;
        for (TShownRow& shown : m_shown) {
            shown.top = top;
            top += shown.height;
        }
        // The maximum is only lowered here, never raised; ResetScrollRange raises it.
        if (m_shown.front().row < bar->maximum()) {
            // The value follows quietly: these rows are the ones it stands for.
            const QSignalBlocker quiet(bar);
            bar->setMaximum(m_shown.front().row);
        }
    }
    const auto whole = std::count_if(m_shown.begin(), m_shown.end(),
                                     [height](const TShownRow& shown) { return shown.top + shown.height <= height; });
    // The page step is the number of rows shown whole, at least 1.
    bar->setPageStep(std::max(1, int(whole)));
}

void TDataSetRowsView::paintEvent(QPaintEvent* event)
{
    LayOut();
    QPainter painter(viewport());
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    for (const TShownRow& shown : m_shown) {
        // Only rows that cross the area to repaint are drawn.
        if (event->rect().intersects(QRect(0, shown.top, viewport()->width(), shown.height)))
            PaintRow(painter, shown);
    }
}

void TDataSetRowsView::PaintRow(QPainter& painter, const TShownRow& shown) const
{
    const QRect rowRect(0, shown.top, viewport()->width(), shown.height);
    if (IsRowSelected(shown.row))
        DrawSelectionBackground(painter, rowRect);
    // The dotted frame marks the current row only while the view has focus; focusIn and focusOut
    // repaint for that.
    if (hasFocus() && shown.row == CurrentRow()) {
        painter.save();
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rowRect.adjusted(0, 0, -1, -1));
        painter.restore();
    }
    // The signed measured height goes to the renderer with each cell, so the renderer knows
    // whether the text fitted when it was measured.
    const int measured = m_model->MeasuredHeight(shown.row);
    const auto paintCell = [&](const QRect& cell, const QRect& text, const QString& html, bool ellipsis, bool fit) {
        if (html.isEmpty())
            return;
        painter.save();
        painter.setClipRect(cell);
        RenderHtmlWithFit(painter, measured, m_images, ellipsis, fit, text, html);
        painter.restore();
    };
    if (m_model->Columns().isEmpty()) {
        // Without columns the text keeps to the left part of the row and shrinks when it did not fit.
        QRect text = rowRect;
        text.setWidth(int(viewport()->width() * kRowTextShare));
        paintCell(rowRect, text, m_model->CellText(shown.row, 0), false, true);
        return;
    }
    const int heightColumn = m_model->HeightColumn();
    for (int position = 0; position < m_header->count(); ++position) {
        // Cells are painted in display order, so moved sections keep their place, and hidden ones
        // are skipped.
        const int column = m_header->logicalIndex(position);
        if (m_header->isSectionHidden(column))
            continue;
        const QRect cell(m_header->sectionViewportPosition(column), shown.top, m_header->sectionSize(column), shown.height);
        // Every column except the height column is cut with an ellipsis; with columns, text is
        // never shrunk to fit.
        paintCell(cell, cell, m_model->CellText(shown.row, column), column != heightColumn, false);
    }
}

int TDataSetRowsView::TopRow() const
{
    // The scroll value is the index of the first row shown.
    return verticalScrollBar()->value();
}

int TDataSetRowsView::RowAt(int y) const
{
    LayOut();
    for (const TShownRow& shown : m_shown) {
        if (y >= shown.top && y < shown.top + shown.height)
            return shown.row;
    }
    // The result is -1 below the last row or in an empty view.
    return -1;
}

QRect TDataSetRowsView::RowRect(int row) const
{
    LayOut();
    for (const TShownRow& shown : m_shown) {
        if (shown.row == row)
            return QRect(0, shown.top, viewport()->width(), shown.height);
    }
    // The rect is empty for a row that is not on screen.
    return {};
}

void TDataSetRowsView::ScrollToRow(int row, bool atTop)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // A row at or above the top becomes the new top row.
    if (atTop || row <= TopRow()) {
        verticalScrollBar()->setValue(row);
        return;
    }
    const int height = viewport()->height();
    const QRect shown = RowRect(row);
    // A row already shown whole stays where it is; QRect's bottom is top + height - 1.
    if (!shown.isEmpty() && shown.bottom() < height)
        return;
    // Below: the row becomes the last one shown whole.
    int used = HeightOf(row);
    int top = row;
    // Rows above are added while they fit. For example, in a viewport 100 high with rows 30 high,
    // row and two above make 90, a third would make 120, so the top is row - 2.
    while (top > 0) {
        const int above = HeightOf(top - 1);
        if (used + above > height)
            break;
        used += above;
        --top;
    }
    verticalScrollBar()->setValue(top);
}

void TDataSetRowsView::ScrollToEnd()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void TDataSetRowsView::scrollContentsBy(int dx, int dy)
{
    Q_UNUSED(dx);
    Q_UNUSED(dy);
    // Scrolling moves no pixels: the layout is rebuilt from the new top row, and a hint would
    // point at another row.
    HideHint();
    Relayout();
}

void TDataSetRowsView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    PlaceHeader();
    // Only a width change alters the measured heights; a change in height alone refreshes the
    // range and the layout.
    if (viewport()->width() != m_measuredWidth) {
        m_measuredWidth = viewport()->width();
        SizeChanged();
    } else {
        ResetScrollRange();
        Relayout();
    }
}

void TDataSetRowsView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        Remeasure();
}

void TDataSetRowsView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    // A hidden view measured nothing and set no range, so showing it starts over.
    Remeasure();
}

void TDataSetRowsView::hideEvent(QHideEvent* event)
{
    HideHint();
    QAbstractScrollArea::hideEvent(event);
}

void TDataSetRowsView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TDataSetRowsView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

QPoint TDataSetRowsView::CellAt(const QPoint& point) const
{
    const int row = RowAt(point.y());
    const int column = m_model->Columns().isEmpty() ? 0 : m_header->logicalIndexAt(point.x());
    // The point is (column, row); without columns the column is 0, and a miss on either gives (-1,
    // -1).
    return row < 0 || column < 0 ? QPoint(-1, -1) : QPoint(column, row);
}

QString TDataSetRowsView::HintAt(const QPoint& point) const
{
    const QPoint cell = CellAt(point);
    return cell.y() < 0 ? QString() : RowHintText(m_model->CellText(cell.y(), cell.x()));
}

void TDataSetRowsView::ShowHint(const QPoint& point)
{
    const QString text = HintAt(point);
    if (text.isEmpty()) {
        HideHint();
        return;
    }
    // Plain text, drawn by the mini-HTML renderer: escaped, its line breaks kept.
    QString html = text.toHtmlEscaped();
    html.replace(u'\n', QStringLiteral("<br>"));
    // The cell is remembered so that mouseMoveEvent can hide the hint once the pointer leaves it.
    m_hintCell = CellAt(point);
    if (!m_hint)
        m_hint = new THtmlHintPopup;
    m_hint->setFont(font());
    // The hint opens slightly right of and below the pointer.
    m_hint->ShowText(html, viewport()->mapToGlobal(point + QPoint(2, 16)), m_images);
}

void TDataSetRowsView::HideHint()
{
    if (m_hint)
        m_hint->hide();
}

bool TDataSetRowsView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        ShowHint(static_cast<QHelpEvent*>(event)->pos());
        // The tool-tip event is consumed, so Qt shows no tool tip of its own over the viewport.
        return true;
    }
    if (event->type() == QEvent::Leave)
        HideHint();
    return QAbstractScrollArea::viewportEvent(event);
}

void TDataSetRowsView::wheelEvent(QWheelEvent* event)
{
    HideHint();
    // The wheel moves the data set by one record; the view follows its cursor.
    TVirtualDataset& dataSet = m_model->DataSet();
    const int delta = event->angleDelta().y();
    if (dataSet.Active() && delta < 0 && !dataSet.Eof())
        dataSet.Next();
    else if (dataSet.Active() && delta > 0 && !dataSet.Bof())
        dataSet.Prior();
    // The wheel event is accepted even at either end of the data set, so it never passes on to a
    // parent.
    event->accept();
}

int TDataSetRowsView::CurrentRow() const
{
    // The current row is the selection model's, which can differ from the data set's row until the
    // two have synced.
    const QModelIndex current = m_selection->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TDataSetRowsView::SetCurrentRow(int row)
{
    MoveCurrent(row, Qt::NoModifier);
}

bool TDataSetRowsView::IsRowSelected(int row) const
{
    return m_selection->isRowSelected(row, {});
}

void TDataSetRowsView::SelectAll()
{
    const int count = m_model->rowCount();
    if (count == 0)
        return;
    // Selecting all rows leaves the current index unchanged, so the data set's cursor does not
    // move.
    m_selection->select(QItemSelection(m_model->index(0, 0), m_model->index(count - 1, m_model->columnCount() - 1)),
                        QItemSelectionModel::ClearAndSelect);
}

void TDataSetRowsView::MoveCurrent(int row, Qt::KeyboardModifiers modifiers)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex index = m_model->index(row, 0);
    // Shift selects from the anchor to the row and keeps the anchor; the current index moves
    // without changing that selection.
    if (modifiers.testFlag(Qt::ShiftModifier) && m_anchor >= 0 && m_anchor < m_model->rowCount()) {
        m_selection->select(QItemSelection(m_model->index(m_anchor, 0), index),
                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    } else {
        // Ctrl moves only the current row; otherwise the row alone is selected and becomes the
        // anchor. Either way the current-row signal then moves the data set.
        m_selection->setCurrentIndex(index, modifiers.testFlag(Qt::ControlModifier)
                                                ? QItemSelectionModel::NoUpdate
                                                : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_anchor = row;
    }
    ScrollToRow(row);
}

void TDataSetRowsView::SelectRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // m_syncing keeps the current-row handler from moving the data set back to where it already
    // is.
    m_syncing = true;
    m_selection->setCurrentIndex(m_model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_anchor = row;
    // While a place is held, RestorePlace decides the scroll position, so this does not scroll.
    if (!m_heldPlace)
        ScrollToRow(row);
    m_syncing = false;
}

void TDataSetRowsView::HoldPlace()
{
    // Without a key field, rows cannot be found again. A second call before RestorePlace keeps the
    // first place.
    if (m_heldPlace || m_model->KeyField.isEmpty())
        return;
    // Nothing is loaded here: this may run while a page is being read for a paint.
    TRowsPlace place;
    const int count = m_model->rowCount();
    int used = 0;
    for (int row = TopRow(); row < count && used < viewport()->height(); ++row) {
        // Unloaded rows give an invalid key, so only rows already read can be found again by key.
        place.shown.push_back({row, m_model->RowKey(row, false)});
        used += std::max(1, m_model->RowHeight(row));
    }
    // An empty view still records its top row, without a key.
    if (place.shown.empty())
        place.shown.push_back({TopRow(), {}});
    const int current = CurrentRow();
    place.current = {current, m_model->RowKey(current, false)};
    for (const QItemSelectionRange& range : m_selection->selection())
        place.selected.emplace_back(range.top(), range.bottom());
    place.anchor = m_anchor;
    m_heldPlace = std::move(place);
}

void TDataSetRowsView::RestorePlace()
{
    if (!m_heldPlace)
        return;
    // The held place is taken and cleared first, so a SelectRow during the restore scrolls as
    // usual.
    const TRowsPlace place = std::move(*m_heldPlace);
    m_heldPlace.reset();
    const TRowsPlaceFound found = FindRowsPlace(place, m_model->rowCount(), [this](const QVariant& key, int near) {
        return m_model->FindRow(key, near, kFindRadius);
    });
    // When the current row is not found, the view falls back to the data set's own current row.
    if (found.current < 0) {
        SelectRow(m_model->CurrentRow());
        return;
    }
    // The data set moves first; the selection is then set under m_syncing, so it does not move the
    // data set a second time.
    m_model->MoveToRow(found.current);
    m_syncing = true;
    QItemSelection selected;
    for (const auto& [first, last] : found.selected)
        selected.select(m_model->index(first, 0), m_model->index(last, m_model->columnCount() - 1));
    m_selection->setCurrentIndex(m_model->index(found.current, 0), QItemSelectionModel::NoUpdate);
    m_selection->select(selected, QItemSelectionModel::ClearAndSelect);
    m_anchor = found.anchor >= 0 ? found.anchor : found.current;
    m_syncing = false;
    // The scroll position is set last, so it wins over any scrolling done while the current row
    // was set.
    verticalScrollBar()->setValue(found.top);
    Relayout();
}

void TDataSetRowsView::ScrollPage(bool down)
{
    const int count = m_model->rowCount();
    if (count == 0)
        return;
    LayOut();
    int row = CurrentRow();
    if (row < 0)
        row = m_shown.empty() ? 0 : (down ? m_shown.front().row : m_shown.back().row);
    // Rows are added up from the current one until a viewport's height is reached.
    const int step = down ? 1 : -1;
    int used = 0;
    // For example, in a viewport 100 high with rows 30 high, going down from row 10 adds rows 11
    // to 13 (90), and row 14 would make 120, so the current row lands on 13.
    for (int next = row + step; next >= 0 && next < count; next += step) {
        used += HeightOf(next);
        if (used > viewport()->height())
            break;
        row = next;
    }
    MoveCurrent(row, Qt::NoModifier);
}

void TDataSetRowsView::keyPressEvent(QKeyEvent* event)
{
    const int count = m_model->rowCount();
    if (count > 0 && event->matches(QKeySequence::SelectAll)) {
        SelectAll();
        return;
    }
    const int current = CurrentRow();
    int target = -1;
    switch (event->key()) {
    case Qt::Key_Up:
        // Without a current row (-1), Up and Down both give row 0; with no rows, Down gives -1 and
        // is ignored below.
        target = std::max(current - 1, 0);
        break;
    case Qt::Key_Down:
        target = std::min(current + 1, count - 1);
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = count - 1;
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Shift with PageUp or PageDown leaves the target at -1, so the key is ignored and goes to
        // the parent.
        if (event->modifiers().testFlag(Qt::ShiftModifier))
            break;
        ScrollPage(event->key() == Qt::Key_PageDown);
        return;
    default:
        break;
    }
    if (target < 0 || count == 0) {
        event->ignore();
        return;
    }
    MoveCurrent(target, event->modifiers());
}

void TDataSetRowsView::mousePressEvent(QMouseEvent* event)
{
    m_selectOnRelease = false;
    m_pressedRow = -1;
    HideHint();
    setFocus(Qt::MouseFocusReason);
    const QPoint at = event->position().toPoint();
    const int row = RowAt(at.y());
    if (row < 0 || (event->button() != Qt::LeftButton && event->button() != Qt::RightButton))
        return;
    if (event->button() == Qt::LeftButton) {
        m_pressedRow = row;
        m_pressedAt = at;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Ctrl with a left click toggles the row and makes it the anchor, leaving the rest of the
    // selection as it is.
    if (modifiers.testFlag(Qt::ControlModifier) && event->button() == Qt::LeftButton) {
        m_selection->setCurrentIndex(m_model->index(row, 0), QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
        m_anchor = row;
    } else if (IsRowSelected(row) && !modifiers.testFlag(Qt::ShiftModifier)) {
        // The selection stays for a drag; a click without one selects the row alone.
        m_selection->setCurrentIndex(m_model->index(row, 0), QItemSelectionModel::NoUpdate);
        m_anchor = row;
        // A right click on a selected row keeps the selection and does not change it on release.
        m_selectOnRelease = event->button() == Qt::LeftButton;
    } else {
        MoveCurrent(row, modifiers);
    }
}

void TDataSetRowsView::mouseMoveEvent(QMouseEvent* event)
{
    // Another row or cell: its own hint comes with the next tool-tip event.
    if (m_hint && m_hint->isVisible() && CellAt(event->position().toPoint()) != m_hintCell)
        HideHint();
    // A drag starts only with the left button held after a press on a row that is still selected,
    // and once the pointer has moved the system's drag distance.
    if (!event->buttons().testFlag(Qt::LeftButton) || m_pressedRow < 0 || !IsRowSelected(m_pressedRow))
        return;
    if ((event->position().toPoint() - m_pressedAt).manhattanLength() < QApplication::startDragDistance())
        return;
    m_pressedRow = -1;
    m_selectOnRelease = false;
    StartDrag();
}

void TDataSetRowsView::mouseReleaseEvent(QMouseEvent* event)
{
    // The row is selected alone only if the release lands on the pressed row; a drag clears the
    // flag before that.
    if (m_selectOnRelease && event->button() == Qt::LeftButton && RowAt(event->position().toPoint().y()) == m_pressedRow)
        MoveCurrent(m_pressedRow, Qt::NoModifier);
    m_selectOnRelease = false;
    m_pressedRow = -1;
}

TRecordDragContent TDataSetRowsView::SelectedDragContent() const
{
    std::vector<std::pair<int, int>> ranges;
    for (const QItemSelectionRange& range : m_selection->selection())
        ranges.emplace_back(range.top(), range.bottom());
    std::sort(ranges.begin(), ranges.end());
    // Every record takes at least a byte: a selection of all rows is cut before it is listed.
    QList<int> rows;
    int next = 0;
    for (const auto& [top, bottom] : ranges) {
        // Ranges are sorted by top, and next skips rows already listed. For example, [0,4] and
        // [3,6] list rows 0 to 6 once each.
        for (int row = std::max(top, next); row <= bottom && rows.size() < kDragRecordStreamSize; ++row)
            rows.append(row);
        next = std::max(next, bottom + 1);
    }
    return CollectDragRecords(
        rows, [this](int row) { return m_model->Row(row, true); }, m_model->DataSet().FieldDefs(), DragFields,
        kDragRecordStreamSize);
}

void TDataSetRowsView::StartDrag()
{
    const TRecordDragContent content = SelectedDragContent();
    // A selection with no records starts no drag.
    if (content.rows == 0)
        return;
    auto* data = new QMimeData;
    data->setText(content.texts.join(u'\n').trimmed());
    SetDragRecord(*data, DragRecordName, content.stream);
    QDrag drag(this);
    // The QDrag takes ownership of the mime data.
    drag.setMimeData(data);
    // The drag picture is the current row's DragTemplate; its hot spot is the bottom-right corner,
    // so the picture sits above and left of the pointer.
    if (const auto row = m_model->Row(CurrentRow(), true); row != nullptr && !DragTemplate.isEmpty()) {
        const QString text = FillRecordTemplate(DragTemplate, TRowRecord(m_model->DataSet().FieldDefs(), *row));
        const QImage picture = RenderHtmlToImage(text, m_images, font());
        drag.setPixmap(QPixmap::fromImage(picture));
        drag.setHotSpot(QPoint(picture.width() - 1, picture.height() - 1));
    }
    // exec blocks until the drop or cancel, and only a copy is offered.
    drag.exec(Qt::CopyAction, Qt::CopyAction);
}

} // namespace qn
