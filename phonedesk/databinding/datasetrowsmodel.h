#pragma once

#include "dataset/datalink.h"
#include "uikit/dragimage/recordtemplate.h"

#include <QAbstractTableModel>
#include <QDeadlineTimer>
#include <QList>

#include <functional>
#include <memory>
#include <unordered_map>

namespace qn {

class TRecordData;
class TVirtualDataset;

// A column of the grid form: its caption and width, whether its text decides the row
// height, and the mini-HTML template of its cells (empty: the field's own text).
struct TColumnTemplate {
    QString caption;
    int width = 100;
    bool heightColumn = false;
    QString templ;
    QString fieldName;
};

// The rows of a data set as a flat table: one row per record, counted from the first page
// (a paged data set keeps empty slots for the rest), each row read by position without
// moving the data set's cursor and loaded with its page only when shown. Cells are the
// row's template (or the column's) filled with escaped field values. Row heights are
// measured once per row from that mini-HTML. The data set's cursor and the view's current
// row follow each other; every data-set change rebuilds the rows.
class TDataSetRowsModel : public QAbstractTableModel, public TDataLink {
    Q_OBJECT

public:
    // A row is never higher; also the box the text is measured in.
    static constexpr int kMaxRowHeight = 150;
    // After a page that could not be loaded, rows are shown empty this long before the next try.
    static constexpr int kRetryAfterFailureMs = 2000;

    // The signed height (as MeasureHtmlHeight gives it) of a text: the whole row's when column
    // is -1, else a cell's of that column.
    using TMeasure = std::function<int(const QString& html, int column)>;

    explicit TDataSetRowsModel(TVirtualDataset& dataSet, QObject* parent = nullptr);
    ~TDataSetRowsModel() override;

    TVirtualDataset& DataSet() const { return m_dataSet; }

    // The row's template when there are no columns.
    void SetRowTemplate(const QString& templ);
    QString RowTemplate() const { return m_rowTemplate; }
    // Appends a column; a height column takes the flag from every other.
    void AddColumn(TColumnTemplate column);
    const QList<TColumnTemplate>& Columns() const { return m_columns; }

    // How texts are measured; measured heights are dropped whenever it changes.
    void SetMeasure(TMeasure measure);
    // Width, font or columns changed: every row is measured again when shown.
    void ResetHeights();
    // The height a view gives the row: measured (its absolute value, at most kMaxRowHeight)
    // when the row is there, else the height rows measured so far have; nothing is loaded.
    int RowHeight(int row) const;
    bool IsMeasured(int row) const;
    // The row's measured height as the text gave it (negative: it did not fit), else the
    // estimate; nothing is loaded.
    int MeasuredHeight(int row) const;
    // The column whose text decides the row height (-1: no columns).
    int HeightColumn() const;

    // The row's stored values; with load, an empty slot is loaded with its page first.
    // Nothing while the row cannot be had.
    std::shared_ptr<TRecordData> Row(int row, bool load) const;
    // The cell's mini-HTML (column 0 without columns: the row's); loads the row.
    QString CellText(int row, int column) const;

    // The field whose value tells the records apart (empty: none).
    QString KeyField;
    // The row's key (invalid: no key field, or the row cannot be had); with load, an empty
    // slot is loaded with its page first.
    QVariant RowKey(int row, bool load) const;
    // The row holding key, looked for from near outwards up to radius rows either side
    // (loading their pages); -1 when none does.
    int FindRow(const QVariant& key, int near, int radius) const;

    // The view's current row became row: the data set moves there.
    void MoveToRow(int row);
    // The data set's row (from 0), -1 when it has none.
    int CurrentRow() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void DataEvent(TDataEvent event, const TField* field) override;

Q_SIGNALS:
    // The data set's cursor moved to row (-1: none), or the rows were rebuilt around it.
    void CurrentRowChanged(int row);

private:
    void Rebuild();
    // The parsed template of a column (-1: the row's), parsed on first use.
    const QList<TTemplatePiece>& Pieces(int column) const;
    QString FilledText(const TRecordData& row, int column) const;
    QString HeightText(const TRecordData& row) const;
    int Measure(int row, const TRecordData& data) const;
    int Estimate() const;

    TVirtualDataset& m_dataSet;
    QString m_rowTemplate;
    QList<TColumnTemplate> m_columns;
    TMeasure m_measure;
    int m_rowCount = 0;
    mutable std::unordered_map<int, QList<TTemplatePiece>> m_pieces;
    // Signed heights of the rows measured; only rows shown are, so a million rows cost nothing.
    mutable std::unordered_map<int, int> m_heights;
    mutable int m_estimate = 0;
    mutable bool m_busy = false;
    mutable QDeadlineTimer m_retryAfter;
};

} // namespace qn
