#pragma once

#include "phonedesk/databinding/datasetrowsmodel.h"
#include "phonedesk/databinding/recorddrag.h"

#include <QTimer>
#include <QTreeView>

namespace qn {

class THtmlRowDelegate;
class TImageList;

// A flat list of a data set's rows drawn from mini-HTML: the rows model, the HTML delegate,
// the selection gradient, row heights measured from the texts (again after a change of
// width, font or columns), the data set's cursor and the current row in step, the wheel
// moving by one record, the header layout in a file, and dragging rows out as text plus a
// drag record.
class TDataSetTreeView : public QTreeView {
    Q_OBJECT

public:
    static constexpr double kRowTextShare = 0.8;   // without columns
    static constexpr double kCellTextShare = 0.9;  // the height column
    static constexpr int kMinColumnWidth = 20;
    static constexpr int kMaxColumnWidth = 2000;
    static constexpr int kHeaderHeight = 21;

    // The standard look: Tahoma 13 px, full-row multi-selection, vertical scroll bar only.
    explicit TDataSetTreeView(TVirtualDataset& dataSet, QWidget* parent = nullptr);
    ~TDataSetTreeView() override;

    TDataSetRowsModel& RowsModel() const { return *m_model; }

    void SetRowTemplate(const QString& templ)
    {
        m_model->SetRowTemplate(templ);
        Remeasure();
    }
    void SetImages(const TImageList* images);
    // The text a grid row is at least as high as ("w<br>g").
    void SetMinHeightText(const QString& text);
    void SetFontSize(int pointSize);
    void AddColumn(const TColumnTemplate& column);
    // Header shown, automatic resize, height 21, the last column takes the rest; with a
    // layout file, the saved layout is loaded.
    void SetupHeader();

    // The header layout file (empty: none) and whether every change is saved at once.
    QString LayoutFile;
    bool AutoSaveLayout = false;
    bool SaveColumnLayout();
    bool LoadColumnLayout();

    // What a drag of rows carries, the template of its picture and the record name.
    TRecordDragFields DragFields;
    QString DragTemplate;
    QString DragRecordName;
    // The content a drag of the selected rows carries now (also what startDrag sends).
    TRecordDragContent SelectedDragContent() const;

    // Focuses the row a page further down (or up).
    void ScrollPage(bool down);
    // Drops every measured height and repaints.
    void Remeasure();

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    int MeasureText(const QString& html, int column) const;
    void MeasureVisibleRows();
    void SelectRow(int row);
    void HeaderChanged();

    TDataSetRowsModel* m_model;
    THtmlRowDelegate* m_delegate;
    const TImageList* m_images = nullptr;
    QString m_minHeightText;
    mutable int m_minHeight = 0; // of m_minHeightText, 0: not measured
    int m_measuredWidth = -1;
    bool m_syncing = false;
    QTimer m_saveLayout;
};

} // namespace qn
