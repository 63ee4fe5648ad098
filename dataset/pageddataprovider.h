#pragma once

#include "foundation/timers/clock.h"
#include "dataset/customdataprovider.h"

#include <functional>
#include <mutex>

namespace qn {

// Row modes of paged rows: filled from a page, or a placeholder waiting for its page.
enum TPagedRecordMode : quint8 { rmPaged = 3, rmPlaceholder = 4 };

// A row that a page load must neither overwrite nor free (it is being edited or deleted).
class TPagedRecordData : public TRecordData {
public:
    using TRecordData::TRecordData;
    bool Pinned = false;
};

// Rows that arrive page by page: the row list is sized to the whole result up front, and
// each page lands at its own place; slots of pages not yet loaded stay empty. Reaching an
// empty slot puts a placeholder there and asks for its pages; rows far from the cursor
// are freed again now and then and loaded anew when reached.
class TPagedDataProvider : public TCustomDataProvider {
public:
    static constexpr int kMaxRecordCount = 134217727;

    // Rows this far from the cursor may be freed, at most this often.
    static constexpr int kNearRows = 1000;
    static constexpr int kFarRows = 2000;
    static constexpr qint64 kReleaseIntervalSeconds = 30;

    explicit TPagedDataProvider(TVirtualDataset& dataSet, const IClock& clock = SystemClock());

    // Loads the pages around index (set by the query that owns the page protocol).
    std::function<void(int index)> OnLoadPages;

    void Clear() override;
    TGetResult GetRecord(TRecordBuffer& buffer, TGetMode mode) override;
    TGetResult FetchRecord(int index) override;
    void ReleaseDistantRecords(int index);
    // Frees the row at i unless it is pinned or shown by the data set.
    void FreeSlot(int i);
    // Frees every row but pinned ones: rows of a state that has passed, loaded anew when reached.
    void ReleaseRows();

    // Adds empty slots or drops the rows past count.
    void SetRecordCount(int count) override;
    using TCustomDataProvider::CreateRecordData;
    std::shared_ptr<TRecordData> CreateRecordData(quint8 flag, TRecordValues values) override;
    bool IsPagedLoad() const override { return m_pagedLoad; }
    void SetPagedLoad(bool paged) { m_pagedLoad = paged; }

    // The place of the next page merged: page numbers count from 1.
    void SetPageRange(int pageNumber, int pageSize);
    int RangeFirst() const { return m_first; }
    int RangeLast() const { return m_last; }
    // Puts the page's rows into the slots of the page range; pinned rows keep their values.
    // Merged rows keep state 0, so a save leaves them out.
    void MergePage(std::vector<TRecordValues> rows) override;

private:
    const IClock& m_clock;
    qint64 m_lastRelease;
    std::recursive_mutex m_lock;
    bool m_pagedLoad = false;
    int m_first = 0;
    int m_last = -1;
};

} // namespace qn
