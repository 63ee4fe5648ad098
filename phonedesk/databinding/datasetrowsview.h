#pragma once

#include "phonedesk/databinding/datasetrowsmodel.h"
#include "phonedesk/databinding/recorddrag.h"
#include "phonedesk/databinding/rowsplace.h"

#include <QAbstractScrollArea>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <optional>
#include <vector>

class QHeaderView;
class QItemSelectionModel;

namespace qn {

class IClock;
class THeaderPopupMenu;
class THtmlHintPopup;
class TImageList;

// A flat list of a data set's rows drawn from mini-HTML. Only the rows shown are laid out:
// the vertical scroll bar counts records, and a paint lays rows out from the top record down
// until the viewport is full, loading and measuring just those rows, so opening a million
// rows costs what one screen costs. Row heights are measured once per row (again after a
// change of width, font or columns); the data set's cursor and the current row follow each
// other; the wheel moves by one record; selected rows lie on the selection gradient; the
// grid's header layout is kept in a file; rows are dragged out as text plus a drag record.
// The focused view frames its current row; a row or cell shows its text without markup as
// a hint. While the view is resized on screen (in the grid: also the last column, which takes
// the rest of the width), heights are kept for the first second and measured again once the
// size has settled.
class TDataSetRowsView : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr double kRowTextShare = 0.8;   // without columns
    static constexpr double kCellTextShare = 0.9;  // the height column
    static constexpr int kMinColumnWidth = 20;
    static constexpr int kMaxColumnWidth = 2000;
    static constexpr int kHeaderHeight = 21;
    // Size changes within this time of the first one keep the measured heights.
    static constexpr qint64 kKeepHeightsMs = 999;
    // A size that stays this long is final: everything is measured again.
    static constexpr int kSizeSettledMs = 250;

    // The standard look: Tahoma 13 px, full-row multi-selection, vertical scroll bar only.
    explicit TDataSetRowsView(TVirtualDataset& dataSet, QWidget* parent = nullptr);
    ~TDataSetRowsView() override;

    TDataSetRowsModel& RowsModel() const { return *m_model; }
    // The grid's header; none before the first column.
    QHeaderView* Header() const { return m_header; }
    QItemSelectionModel* SelectionModel() const { return m_selection; }

    void SetRowTemplate(const QString& templ);
    void SetImages(const TImageList* images);
    const TImageList* Images() const { return m_images; }
    // The text a grid row is at least as high as ("w<br>g").
    void SetMinHeightText(const QString& text);
    void SetFontSize(int pointSize);
    void AddColumn(const TColumnTemplate& column);
    // Header shown, height 21, the last column takes the rest; with a layout file, the saved
    // layout is loaded.
    void SetupHeader();

    // The header layout file (empty: none) and whether every change the user makes on the
    // header (a column's width or place) is saved at once.
    QString LayoutFile;
    bool AutoSaveLayout = false;
    // Whether a right click on the header offers its menu (columns, layout).
    bool HeaderMenu = true;
    // The header's menu; none before the first column.
    THeaderPopupMenu* HeaderPopupMenu() const { return m_headerMenu; }
    bool SaveColumnLayout();
    bool LoadColumnLayout();

    // What a drag of rows carries, the template of its picture and the record name.
    TRecordDragFields DragFields;
    QString DragTemplate;
    QString DragRecordName;
    // The content a drag of the selected rows carries now (also what a drag sends).
    TRecordDragContent SelectedDragContent() const;

    // The current row (-1: none); making a row current moves the data set there.
    int CurrentRow() const;
    void SetCurrentRow(int row);
    void SelectAll();
    bool IsRowSelected(int row) const;
    // The first row shown.
    int TopRow() const;
    // Scrolls until the row is shown whole (atTop: as the first row).
    void ScrollToRow(int row, bool atTop = false);
    void ScrollToEnd();
    // The row at a viewport height (-1: none) and a shown row's rectangle (empty: not shown).
    int RowAt(int y) const;
    QRect RowRect(int row) const;
    // Makes the row a page further down (or up) current.
    void ScrollPage(bool down);
    // Rows looked through either side of where a held record is expected.
    static constexpr int kFindRadius = 500;
    // Before the rows are read anew: keeps where the user stands (the rows shown, the current
    // row, the selection, by the records' keys of the model's key field) until RestorePlace;
    // meanwhile a rebuild of the rows does not scroll to the current row. Nothing without a
    // key field; a place already held stays.
    void HoldPlace();
    // Stands on the held place's records again (see FindRowsPlace) and lets it go.
    void RestorePlace();
    bool IsPlaceHeld() const { return m_heldPlace.has_value(); }
    // Drops every measured height, narrows columns wider than the rows and repaints.
    void Remeasure();
    // The tick source of the size-change rule (the machine's clock unless a test sets one).
    void SetClock(const IClock& clock)
    {
        m_clock = &clock;
        m_firstResizeTick = -1; // ticks of two clocks do not compare
    }
    // How long a size must stay before it counts as final (kSizeSettledMs unless a test sets it).
    void SetSizeSettledMs(int ms);
    // The hint at a viewport point: the row's or cell's text without markup (empty: none).
    QString HintAt(const QPoint& point) const;
    // The cell at a viewport point as (column, row); (-1, -1): none.
    QPoint CellAt(const QPoint& point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct TShownRow {
        int row;
        int top;
        int height;
    };

    void LayOut() const;
    void Relayout();
    void ResetScrollRange();
    int HeightOf(int row) const;
    int MeasureText(const QString& html, int column) const;
    void PaintRow(QPainter& painter, const TShownRow& shown) const;
    QHeaderView& EnsureHeader();
    void PlaceHeader();
    void HeaderChanged();
    void SectionResized(int column);
    // The column that takes the width the others leave (-1: none).
    int StretchedColumn() const;
    void NarrowWideColumns();
    void SizeChanged();
    void DropHeights();
    void ShowHint(const QPoint& point);
    void HideHint();
    void SelectRow(int row);
    void MoveCurrent(int row, Qt::KeyboardModifiers modifiers);
    void StartDrag();

    TDataSetRowsModel* m_model;
    QItemSelectionModel* m_selection;
    QHeaderView* m_header = nullptr;
    THeaderPopupMenu* m_headerMenu = nullptr;
    const TImageList* m_images = nullptr;
    QString m_minHeightText;
    mutable int m_minHeight = 0; // of m_minHeightText, 0: not measured
    int m_measuredWidth = -1;
    const IClock* m_clock;
    qint64 m_firstResizeTick = -1; // -1: no size change since the last full re-measure
    QTimer m_sizeSettled;
    bool m_headerPressed = false; // the user drags a column edge or a column
    bool m_narrowing = false;
    QPointer<THtmlHintPopup> m_hint;
    QPoint m_hintCell{-1, -1};
    bool m_syncing = false;
    QTimer m_saveLayout;

    std::optional<TRowsPlace> m_heldPlace;
    mutable std::vector<TShownRow> m_shown;
    mutable bool m_laidOut = false;

    int m_anchor = -1;            // where a range selection by Shift starts
    int m_pressedRow = -1;
    QPoint m_pressedAt;
    bool m_selectOnRelease = false; // a plain click on a selected row selects it alone unless it drags
};

} // namespace qn
