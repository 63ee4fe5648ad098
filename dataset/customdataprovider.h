#pragma once

#include "dataset/datasetstate.h"
#include "dataset/recordbuffer.h"
#include "dataset/recorddata.h"
#include "dataset/rowslots.h"

#include <memory>
#include <vector>

namespace qn {

class TVirtualDataset;

// The row list behind a virtual dataset and its cursor index (-1 before the first row,
// the row count after the last). A descendant may load rows on demand (FetchRecord), leave
// slots empty and merge pages of rows in.
class TCustomDataProvider {
public:
    explicit TCustomDataProvider(TVirtualDataset& dataSet);
    virtual ~TCustomDataProvider();
    TCustomDataProvider(const TCustomDataProvider&) = delete;
    TCustomDataProvider& operator=(const TCustomDataProvider&) = delete;

    TVirtualDataset& DataSet() const { return m_dataSet; }

    virtual void Clear();
    virtual bool IsBOF() const { return m_index < 1; }
    virtual bool IsEOF() const { return m_index >= GetRecordCount() - 1; }
    virtual int GetCurrentIndex() const { return m_index; }
    virtual void SetCurrentIndex(int index) { m_index = index; }
    // Slots, empty ones included.
    virtual int GetRecordCount() const { return static_cast<int>(m_rows.Size()); }
    // Only providers that load rows on demand know a count ahead of the rows.
    virtual void SetRecordCount(int count);
    virtual int GetRecNo() const;
    // True when n names a row and the index moved there.
    virtual bool SetRecNo(int recNo);
    virtual void GotoBookmark(const TBookmark& bookmark) { m_index = bookmark.index; }
    // A row of empty values, or of the values given (one per slot).
    std::shared_ptr<TRecordData> CreateRecordData(quint8 flag);
    virtual std::shared_ptr<TRecordData> CreateRecordData(quint8 flag, TRecordValues values);
    virtual bool IsPagedLoad() const { return false; }
    virtual void SetBeforeFirst() { m_index = -1; }
    virtual void SetAfterLast() { m_index = GetRecordCount(); }
    virtual void AddRecord(const TRecordBuffer& buffer, bool append);
    // Rows of one page, of the data set's fields (see TPagedDataProvider).
    virtual void MergePage(std::vector<TRecordValues> rows) { Q_UNUSED(rows); }
    // Makes the row at index readable; grOK when it is (or when there is nothing to load).
    virtual TGetResult FetchRecord(int index) { Q_UNUSED(index); return grOK; }
    virtual TGetResult GetRecord(TRecordBuffer& buffer, TGetMode mode);

    // Raises EListError for an index outside the list.
    const std::shared_ptr<TRecordData>& GetRecordAt(int index) const;
    void SetRecordAt(int index, std::shared_ptr<TRecordData> row);
    bool HasRecordAt(int index) const { return index >= 0 && m_rows.Has(static_cast<size_t>(index)); }
    bool IsValidIndex(int index) const { return index >= 0 && index < GetRecordCount(); }
    // The row shown in the data set's active buffer, or nullptr.
    std::shared_ptr<TRecordData> GetActiveRecord() const;
    // -1 appends, else inserts at index; with values, the row holds them.
    std::shared_ptr<TRecordData> NewRecord(int index);
    std::shared_ptr<TRecordData> NewRecord(int index, TRecordValues values);
    void StoreBuffer(const TRecordBuffer& buffer, int index);
    void LoadBuffer(const TRecordData& row, TRecordBuffer& buffer) const;
    void PostBuffer(const TRecordBuffer& buffer);
    void DeleteCurrent();
    // Drops the rows from index count on (a failed load takes back what it appended).
    void RemoveRowsFrom(int count);
    void ReserveRecords(qsizetype count) { m_rows.Reserve(m_rows.Size() + static_cast<size_t>(count)); }

protected:
    // Empties the slot at index; the row it held is detached.
    void ReleaseAt(int index);
    // Adds empty slots or drops the rows from count on.
    void ResizeRecords(int count);

private:
    TVirtualDataset& m_dataSet;
    // Detaches the rows from index on (before their slots are dropped).
    void DetachFrom(int index);

    TRowSlots m_rows;
    int m_index = -1;
};

} // namespace qn
