/*
 * Keeps a row list sized to the whole result and fills it one page at a time. FetchRecord puts a
 * placeholder in a slot that is not loaded yet and asks OnLoadPages for data. MergePage writes
 * into the range that the last SetPageRange call set. ReleaseDistantRecords is throttled by the
 * clock and frees rows far from the cursor, but not pinned rows or the row the data set shows.
 * GetRecord serializes row fetches under a recursive mutex.
 */
#include "dataset/pageddataprovider.h"

#include "dataset/databaseerror.h"
#include "dataset/virtualdataset.h"

namespace qn {

TPagedDataProvider::TPagedDataProvider(TVirtualDataset& dataSet, const IClock& clock)
    : TCustomDataProvider(dataSet), m_clock(clock), m_lastRelease(clock.TickCount())
{
}

void TPagedDataProvider::Clear()
{
    TCustomDataProvider::Clear();
    // Restarting the release timer makes the first release after a clear wait a full interval.
    m_lastRelease = m_clock.TickCount();
}

TGetResult TPagedDataProvider::GetRecord(TRecordBuffer& buffer, TGetMode mode)
{
    // A recursive mutex lets the thread that holds it lock it again without deadlock.
    const std::lock_guard guard(m_lock);
    return TCustomDataProvider::GetRecord(buffer, mode);
}

TGetResult TPagedDataProvider::FetchRecord(int index)
{
    ReleaseDistantRecords(index);
    // An index outside the list returns grOK and loads nothing.
    if (!IsValidIndex(index))
        return grOK;
    const auto& slot = GetRecordAt(index);
    if (slot != nullptr && slot->Flag != rmPlaceholder)
        return grOK;
    // A placeholder already in the slot is kept, and its pages are requested again.
    if (slot == nullptr)
        SetRecordAt(index, CreateRecordData(rmPlaceholder));
    if (OnLoadPages)
        OnLoadPages(index);
    return grOK;
}

void TPagedDataProvider::ReleaseDistantRecords(int index)
{
    const qint64 now = m_clock.TickCount();
    // The elapsed ticks are divided by 1000 before the seconds comparison, so 30999 ticks gives
    // 30, which does not pass. Nothing is freed while the row at index is itself not loaded.
    if ((now - m_lastRelease) / 1000 <= kReleaseIntervalSeconds || !HasRecordAt(index))
        return;
    // For index 5000 this frees rows 3000 to 4000.
    for (int i = index - kFarRows; i <= index - kNearRows; ++i)
        FreeSlot(i);
    // For index 5000 and 10000 rows this frees rows 6000 to 8999.
    for (int i = index + kNearRows; i <= GetRecordCount() - kNearRows - 1; ++i)
        FreeSlot(i);
    m_lastRelease = now;
}

void TPagedDataProvider::FreeSlot(int i)
{
    if (!HasRecordAt(i))
        return;
    const auto& slot = GetRecordAt(i);
    const auto* paged = dynamic_cast<const TPagedRecordData*>(slot.get());
    if (paged != nullptr && paged->Pinned)
        return;
    const TRecordBuffer* shown = DataSet().ActiveRecordBuffer();
    // The row shown in the active buffer is kept, matched by record id.
    if (shown != nullptr && shown->bookmark.id == slot->RecordId())
        return;
    ReleaseAt(i);
}

void TPagedDataProvider::ReleaseRows()
{
    for (int i = 0; i < GetRecordCount(); ++i) {
        if (!HasRecordAt(i))
            continue;
        const auto* paged = dynamic_cast<const TPagedRecordData*>(GetRecordAt(i).get());
        if (paged == nullptr || !paged->Pinned)
            ReleaseAt(i);
    }
}

void TPagedDataProvider::SetRecordCount(int count)
{
    // A negative count or a count above kMaxRecordCount throws.
    if (count < 0 || count > kMaxRecordCount)
        throw EListError(DataSetText::ListCount(count));
    ResizeRecords(count);
    // The current index may sit one past the last row, so it is clipped to count, not count - 1.
    if (GetCurrentIndex() > count)
        SetCurrentIndex(count);
}

std::shared_ptr<TRecordData> TPagedDataProvider::CreateRecordData(quint8 flag, TRecordValues values)
{
    return std::make_shared<TPagedRecordData>(this, flag, std::move(values));
}

void TPagedDataProvider::SetPageRange(int pageNumber, int pageSize)
{
    // In 64 bits and within the rows, whatever page a reply names.
    const qint64 page = std::max(pageNumber, 1);
    const qint64 size = std::max(pageSize, 1);
    const qint64 count = GetRecordCount();
    // Page 3 of size 50 with 120 rows gives first 100 and last 119. Page 5 gives first 120 and
    // last 119, which is an empty range. Page 0 is treated as page 1.
    m_first = static_cast<int>(std::min((page - 1) * size, count));
    m_last = static_cast<int>(std::min(page * size, count) - 1);
}

void TPagedDataProvider::MergePage(std::vector<TRecordValues> rows)
{
    int i = m_first;
    // Rows beyond the range or past the list's end are dropped.
    for (size_t p = 0; p < rows.size() && i <= m_last && i < GetRecordCount(); ++p, ++i) {
        const auto& slot = GetRecordAt(i);
        if (slot == nullptr) {
            SetRecordAt(i, CreateRecordData(rmPaged, std::move(rows[p])));
            continue;
        }
        // A placeholder turns into a paged row even when it is pinned. A pinned row still keeps
        // its old values.
        if (slot->Flag == rmPlaceholder)
            slot->Flag = rmPaged;
        const auto* paged = dynamic_cast<const TPagedRecordData*>(slot.get());
        if (paged == nullptr || !paged->Pinned)
            slot->Values = std::move(rows[p]);
    }
}

} // namespace qn
