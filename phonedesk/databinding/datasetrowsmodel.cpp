/*
 * Presents a TVirtualDataset as a Qt table model. The model registers as the data set's data link,
 * takes its row count from the data set, and fetches a row through the data set's provider only
 * when a cell is asked for; after a failed fetch it waits before trying again. Cell text comes
 * from one row template or from one template per column. Row heights come from an optional measure
 * callback and are cached per row, and the first measured height serves as the estimate for rows
 * not yet loaded. A busy flag keeps the data set's events from the model's own fetches and moves
 * from coming back into it.
 */
#include "phonedesk/databinding/datasetrowsmodel.h"

#include "dataset/pageddataprovider.h"
#include "dataset/virtualdataset.h"
#include "foundation/base/exception.h"
#include "phonedesk/databinding/rowrecord.h"

namespace qn {

namespace {

// Without a measure (no view yet) rows are this high.
constexpr int kUnmeasuredHeight = 20;

// Keeps a flag set for a scope, so that the data set's events during our own moves and
// loads do not come back into the model.
class TBusyScope {
public:
    explicit TBusyScope(bool& busy) : m_busy(busy) { m_busy = true; }
    ~TBusyScope() { m_busy = false; }
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;

private:
    bool& m_busy;
};

// A placeholder is a row slot the provider has not filled yet.
bool IsLoaded(const std::shared_ptr<TRecordData>& row)
{
    return row != nullptr && row->Flag != rmPlaceholder;
}

} // namespace

// A deadline of 0 has already expired, so the first fetch may run at once.
TDataSetRowsModel::TDataSetRowsModel(TVirtualDataset& dataSet, QObject* parent)
    : QAbstractTableModel(parent), m_dataSet(dataSet), m_retryAfter(0)
{
    m_dataSet.AddDataLink(this);
    Rebuild();
}

TDataSetRowsModel::~TDataSetRowsModel()
{
    m_dataSet.RemoveDataLink(this);
}

void TDataSetRowsModel::SetRowTemplate(const QString& templ)
{
    // The view lays its rows out anew; a change signal over every row would make it ask each
    // row's height one by one.
    m_rowTemplate = templ;
    // Parsed templates are cached per column, with -1 for the row template, so they must be parsed
    // again.
    m_pieces.clear();
    ResetHeights();
}

void TDataSetRowsModel::AddColumn(TColumnTemplate column)
{
    // The column count changes, so views must take the whole model anew.
    beginResetModel();
    // Only one column may set the row height: a new height column clears the flag on all the
    // others.
    if (column.heightColumn) {
        for (TColumnTemplate& other : m_columns)
            other.heightColumn = false;
    }
    m_columns.append(std::move(column));
    m_pieces.clear();
    m_heights.clear();
    m_estimate = 0;
    endResetModel();
}

void TDataSetRowsModel::SetMeasure(TMeasure measure)
{
    m_measure = std::move(measure);
    ResetHeights();
}

void TDataSetRowsModel::ResetHeights()
{
    m_heights.clear();
    m_estimate = 0;
}

// Measure() inserts the row's entry, so a row counts as measured once it was measured.
bool TDataSetRowsModel::IsMeasured(int row) const
{
    return m_heights.count(row) != 0;
}

// Gives the flagged column, or column 0 when none is flagged, or -1 with no columns; with columns
// A and B where B is flagged the result is 1.
int TDataSetRowsModel::HeightColumn() const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].heightColumn)
            return i;
    }
    return m_columns.isEmpty() ? -1 : 0;
}

// Parses a template the first time it is needed and keeps it until the templates or columns
// change.
const QList<TTemplatePiece>& TDataSetRowsModel::Pieces(int column) const
{
    auto found = m_pieces.find(column);
    if (found == m_pieces.end())
        found = m_pieces.emplace(column, ParseRecordTemplate(column < 0 ? m_rowTemplate : m_columns[column].templ)).first;
    return found->second;
}

// Without columns the row template fills the single cell; otherwise the column's template is
// filled, together with its fieldName.
QString TDataSetRowsModel::FilledText(const TRecordData& row, int column) const
{
    const TRowRecord record(m_dataSet.FieldDefs(), row);
    if (m_columns.isEmpty())
        return FillRecordPieces(Pieces(-1), record);
    return FillRecordPieces(Pieces(column), record, m_columns[column].fieldName);
}

QString TDataSetRowsModel::HeightText(const TRecordData& row) const
{
    return FilledText(row, m_columns.isEmpty() ? 0 : HeightColumn());
}

int TDataSetRowsModel::Measure(int row, const TRecordData& data) const
{
    int& height = m_heights[row];
    // A cached 0 means the row was not measured yet; a measure of 0 becomes 1 so that the row is
    // not measured again on each call.
    if (height == 0) {
        height = m_measure ? m_measure(HeightText(data), m_columns.isEmpty() ? -1 : HeightColumn()) : kUnmeasuredHeight;
        if (height == 0)
            height = 1;
    }
    // The first height measured becomes the estimate, taken as a positive value and capped at
    // kMaxRowHeight.
    if (m_estimate == 0)
        m_estimate = std::min(std::abs(height), kMaxRowHeight);
    return height;
}

int TDataSetRowsModel::Estimate() const
{
    // Row 0 is measured only if it is already loaded; Row() is asked not to fetch it.
    if (m_estimate == 0 && m_rowCount > 0) {
        if (const auto first = Row(0, false))
            Measure(0, *first);
    }
    return m_estimate != 0 ? m_estimate : kMaxRowHeight;
}

// The height comes back uncapped and keeps its sign; RowHeight gives the capped, positive form.
int TDataSetRowsModel::MeasuredHeight(int row) const
{
    const auto data = Row(row, false);
    return data == nullptr ? Estimate() : Measure(row, *data);
}

int TDataSetRowsModel::RowHeight(int row) const
{
    if (row < 0 || row >= m_rowCount)
        return 0;
    // A row that is not loaded gets the estimate and is not fetched just to be measured.
    const auto data = Row(row, false);
    if (data == nullptr)
        return Estimate();
    return std::min(std::abs(Measure(row, *data)), kMaxRowHeight);
}

std::shared_ptr<TRecordData> TDataSetRowsModel::Row(int row, bool load) const
{
    if (row < 0 || row >= m_rowCount || !m_dataSet.Active())
        return nullptr;
    std::shared_ptr<TRecordData> data = m_dataSet.RowAt(row);
    if (IsLoaded(data))
        return data;
    // No fetch while the model is busy, when the caller asked for none, or while the wait after a
    // failed fetch runs.
    if (!load || m_busy || !m_retryAfter.hasExpired())
        return nullptr;
    {
        // The busy flag keeps the data set's events from this fetch out of DataEvent.
        const TBusyScope busy(m_busy);
        try {
            m_dataSet.Provider().FetchRecord(row);
        } catch (const Exception&) {
            // The row stays empty; the failure is the query's to report.
        }
    }
    data = m_dataSet.RowAt(row);
    if (IsLoaded(data))
        return data;
    // The row is still not there, so further fetches wait kRetryAfterFailureMs instead of
    // repeating on every paint.
    m_retryAfter.setRemainingTime(kRetryAfterFailureMs);
    return nullptr;
}

QString TDataSetRowsModel::CellText(int row, int column) const
{
    const auto data = Row(row, true);
    if (data == nullptr || (!m_columns.isEmpty() && (column < 0 || column >= m_columns.size())))
        return {};
    return FilledText(*data, column);
}

// Without a key field, or for a row that cannot be had, the key is an invalid QVariant.
QVariant TDataSetRowsModel::RowKey(int row, bool load) const
{
    const auto data = KeyField.isEmpty() ? nullptr : Row(row, load);
    if (data == nullptr)
        return {};
    return TRowRecord(m_dataSet.FieldDefs(), *data).FieldValue(KeyField).value_or(QVariant());
}

// Searches outward from near, checking near-d before near+d: with near 10 and radius 2 the order
// is 10, 9, 11, 8, 12, and rows are loaded as needed.
int TDataSetRowsModel::FindRow(const QVariant& key, int near, int radius) const
{
    if (!key.isValid())
        return -1;
    for (int distance = 0; distance <= radius; ++distance) {
        // The search stops once both directions lie outside the rows.
        if (near - distance < 0 && near + distance >= m_rowCount)
            break;
        if (RowKey(near - distance, true) == key)
            return near - distance;
        if (distance > 0 && RowKey(near + distance, true) == key)
            return near + distance;
    }
    return -1;
}

void TDataSetRowsModel::MoveToRow(int row)
{
    if (m_busy || row < 0 || row >= m_rowCount || row == CurrentRow())
        return;
    const TBusyScope busy(m_busy);
    // RecNo counts from 1, so row 0 is record 1; the busy flag keeps the scroll event this causes
    // from being reported back.
    m_dataSet.SetRecNo(row + 1);
}

int TDataSetRowsModel::CurrentRow() const
{
    // An inactive or empty data set has no current row.
    if (!m_dataSet.Active() || m_dataSet.IsEmpty())
        return -1;
    return m_dataSet.RecNo() - 1;
}

void TDataSetRowsModel::Rebuild()
{
    beginResetModel();
    m_rowCount = m_dataSet.Active() ? m_dataSet.RecordCount() : 0;
    m_heights.clear();
    m_estimate = 0;
    // A new row set clears any wait left by a failed fetch.
    m_retryAfter = QDeadlineTimer(0);
    endResetModel();
    // Views learn the current row again, since the old one may no longer hold the same record.
    Q_EMIT CurrentRowChanged(CurrentRow());
}

void TDataSetRowsModel::DataEvent(TDataEvent event, const TField* field)
{
    Q_UNUSED(field);
    if (m_busy)
        return;
    switch (event) {
    case deDataSetChange:
    case deLayoutChange:
        // Also with the same row count: the rows may hold other records now.
        Rebuild();
        break;
    case deDataSetScroll:
        Q_EMIT CurrentRowChanged(CurrentRow());
        break;
    case deRecordChange:
    case deFieldChange:
        // A change to a record only affects the current row: its cached height is dropped and all
        // of its columns are repainted.
        if (const int row = CurrentRow(); row >= 0 && row < m_rowCount) {
            m_heights.erase(row);
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
        }
        break;
    default:
        break;
    }
}

int TDataSetRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int TDataSetRowsModel::columnCount(const QModelIndex& parent) const
{
    // With no columns the row template fills one column, so there is always at least one.
    return parent.isValid() ? 0 : std::max(1, int(m_columns.size()));
}

QVariant TDataSetRowsModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    // Only the display role carries text; every other role is empty.
    return role == Qt::DisplayRole ? QVariant(CellText(index.row(), index.column())) : QVariant();
}

QVariant TDataSetRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Captions exist only for defined columns, so the single row-template column has no header.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_columns.size())
        return {};
    return m_columns[section].caption;
}

Qt::ItemFlags TDataSetRowsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

} // namespace qn
