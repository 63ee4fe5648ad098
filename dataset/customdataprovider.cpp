/*
 * Keeps the data set's rows in slots that may be empty, together with a cursor index m_index. The
 * index runs from -1 (before the first row) to the row count (after the last). Navigation in
 * GetRecord, posting through PostBuffer and AddRecord, and deletion move this index. New rows go
 * through NewRecord and StoreBuffer, and StoreBuffer sets each row's state from the data set's
 * state. Rows leaving the list are detached first in Clear, ResizeRecords, RemoveRowsFrom,
 * DeleteCurrent, SetRecordAt and the destructor.
 */
#include "dataset/customdataprovider.h"

#include "dataset/databaseerror.h"
#include "dataset/virtualdataset.h"

namespace qn {

TCustomDataProvider::TCustomDataProvider(TVirtualDataset& dataSet) : m_dataSet(dataSet)
{
}

TCustomDataProvider::~TCustomDataProvider()
{
    // Rows are shared pointers built with this provider's address, so every row still held is
    // detached before the provider goes.
    DetachFrom(0);
}

void TCustomDataProvider::ReleaseAt(int index)
{
    if (const auto& row = m_rows.At(static_cast<size_t>(index)))
        row->Detach();
    m_rows.Set(static_cast<size_t>(index), nullptr);
}

void TCustomDataProvider::DetachFrom(int index)
{
    // A negative index clamps to 0 and so reaches every row.
    m_rows.ForEachRow(static_cast<size_t>(std::max(index, 0)), [](TRecordData& row) { row.Detach(); });
}

void TCustomDataProvider::ResizeRecords(int count)
{
    // Only rows at count or beyond are detached. For example, count 3 on 5 rows detaches rows 3
    // and 4 and keeps 3.
    DetachFrom(count);
    m_rows.Resize(static_cast<size_t>(std::max(count, 0)));
}

void TCustomDataProvider::Clear()
{
    DetachFrom(0);
    m_rows.Clear();
    m_index = -1;
}

void TCustomDataProvider::SetRecordCount(int count)
{
    Q_UNUSED(count);
    // This provider's count is its row list, so setting it always throws.
    throw Exception(QStringLiteral("TCustomPacketProvider can not SetRecordCount"));
}

int TCustomDataProvider::GetRecNo() const
{
    // On a list of 5 rows, index -1 gives 1, index 2 gives 3 and index 5 (after last) gives 5; an
    // empty list gives -1.
    const int count = GetRecordCount();
    if (count == 0)
        return -1;
    if (m_index < 0)
        return 1;
    return m_index >= count ? count : m_index + 1;
}

bool TCustomDataProvider::SetRecNo(int recNo)
{
    // Record numbers are 1-based, and an out-of-range number leaves the index as it was.
    if (recNo < 1 || recNo > GetRecordCount())
        return false;
    m_index = recNo - 1;
    return true;
}

std::shared_ptr<TRecordData> TCustomDataProvider::CreateRecordData(quint8 flag)
{
    return CreateRecordData(flag, QVariantList(m_dataSet.FieldCount()));
}

std::shared_ptr<TRecordData> TCustomDataProvider::CreateRecordData(quint8 flag, TRecordValues values)
{
    return std::make_shared<TRecordData>(this, flag, std::move(values));
}

const std::shared_ptr<TRecordData>& TCustomDataProvider::GetRecordAt(int index) const
{
    if (!IsValidIndex(index))
        throw EListError(DataSetText::ListIndex(index));
    return m_rows.At(static_cast<size_t>(index));
}

void TCustomDataProvider::SetRecordAt(int index, std::shared_ptr<TRecordData> row)
{
    if (!IsValidIndex(index))
        throw EListError(DataSetText::ListIndex(index));
    // Storing the same pointer again skips the release, which would otherwise detach the row being
    // stored.
    if (m_rows.At(static_cast<size_t>(index)) != row)
        ReleaseAt(index);
    m_rows.Set(static_cast<size_t>(index), std::move(row));
}

std::shared_ptr<TRecordData> TCustomDataProvider::GetActiveRecord() const
{
    const TRecordBuffer* buffer = m_dataSet.ActiveRecordBuffer();
    // The active buffer's bookmark may point at an empty slot; that case returns nullptr.
    if (buffer == nullptr || !HasRecordAt(buffer->bookmark.index))
        return nullptr;
    return m_rows.At(static_cast<size_t>(buffer->bookmark.index));
}

std::shared_ptr<TRecordData> TCustomDataProvider::NewRecord(int index)
{
    return NewRecord(index, QVariantList(m_dataSet.FieldCount()));
}

std::shared_ptr<TRecordData> TCustomDataProvider::NewRecord(int index, TRecordValues values)
{
    // A negative index appends with rmAppend. An index equal to the count also reaches the end,
    // but with rmInsert.
    if (index < 0)
        return m_rows.Insert(m_rows.Size(), CreateRecordData(rmAppend, std::move(values)));
    if (index > GetRecordCount())
        throw EListError(DataSetText::ListIndex(index));
    return m_rows.Insert(static_cast<size_t>(index), CreateRecordData(rmInsert, std::move(values)));
}

void TCustomDataProvider::StoreBuffer(const TRecordBuffer& buffer, int index)
{
    const TDataSetState state = m_dataSet.State();
    // Outside edit and insert states (filter excepted), the values are copied and the row state is
    // left as it was.
    if (state == dsFilter)
        throw EDatabaseError(DataSetText::NotEditing());
    TRecordData& row = *GetRecordAt(index);
    if (state == dsEdit)
        row.State = rsModified;
    else if (state == dsInsert)
        row.State = rsInserted;
    row.Values = buffer.values;
}

void TCustomDataProvider::LoadBuffer(const TRecordData& row, TRecordBuffer& buffer) const
{
    buffer.values = row.Values;
    // The bookmark takes the cursor index, so the row passed must be the one at m_index.
    buffer.bookmark = { row.RecordId(), m_index };
    buffer.flag = bfCurrent;
}

TGetResult TCustomDataProvider::GetRecord(TRecordBuffer& buffer, TGetMode mode)
{
    if (mode == gmNext) {
        // Next on the last row returns grEOF without moving the index. Prior on the first row or
        // before it parks the index at -1.
        if (m_index >= GetRecordCount() - 1)
            return grEOF;
        ++m_index;
    } else if (mode == gmPrior) {
        if (m_index <= 0) {
            m_index = -1;
            return grBOF;
        }
        --m_index;
    }
    // A descendant can load the row here; any result other than grOK passes through unchanged.
    const TGetResult result = FetchRecord(m_index);
    if (result != grOK)
        return result;
    if (!HasRecordAt(m_index)) {
        // Only gmCurrent can reach an index outside the list, such as -1 or the count.
        if (mode == gmCurrent && !IsValidIndex(m_index))
            return grError;
        // A slot that was not loaded shows as an empty row at its position.
        buffer.values = QVariantList(m_dataSet.FieldCount());
        buffer.bookmark = { 0, m_index };
        buffer.flag = bfCurrent;
        return grOK;
    }
    LoadBuffer(*m_rows.At(static_cast<size_t>(m_index)), buffer);
    return grOK;
}

void TCustomDataProvider::PostBuffer(const TRecordBuffer& buffer)
{
    // Edit mode writes into the current row; any other state inserts a row first.
    if (m_dataSet.State() == dsEdit) {
        StoreBuffer(buffer, m_index);
        return;
    }
    // With 3 rows, index -1 is clamped to 0 and the new row goes before the old first one. Index 3
    // appends, and the index becomes 3, the new last row.
    if (m_index < GetRecordCount()) {
        m_index = std::max(m_index, 0);
        NewRecord(m_index);
    } else {
        NewRecord(-1);
        m_index = GetRecordCount() - 1;
    }
    StoreBuffer(buffer, m_index);
}

void TCustomDataProvider::AddRecord(const TRecordBuffer& buffer, bool append)
{
    if (append) {
        NewRecord(-1);
        m_index = GetRecordCount() - 1;
    } else {
        m_index = std::max(m_index, 0);
        NewRecord(m_index);
    }
    StoreBuffer(buffer, m_index);
}

void TCustomDataProvider::RemoveRowsFrom(int count)
{
    const size_t keep = static_cast<size_t>(std::max(count, 0));
    // Nothing is dropped when keep is at least the size.
    if (keep >= m_rows.Size())
        return;
    DetachFrom(static_cast<int>(keep));
    m_rows.Resize(keep);
    // The cursor clamps to the new after-last position. For example, cursor 7 with 4 rows kept
    // becomes 4.
    m_index = std::min(m_index, GetRecordCount());
}

void TCustomDataProvider::DeleteCurrent()
{
    // A cursor before the first row or after the last has no row to delete.
    if (!IsValidIndex(m_index))
        throw EListError(DataSetText::ListIndex(m_index));
    if (const auto row = m_rows.Erase(static_cast<size_t>(m_index)))
        row->Detach();
    // Deleting the last row moves the cursor to the new last row, and deleting the only row leaves
    // -1.
    if (m_index >= GetRecordCount())
        --m_index;
}

} // namespace qn
