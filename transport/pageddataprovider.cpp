/*
 * Keeps the rows of a paged data set and fills the window of one page from a page data set loaded
 * separately.
 */
#include "transport/pageddataprovider.h"

#include "transport/databaseerror.h"
#include "transport/virtualdataset.h"

namespace qn {

void TPagedDataProvider::SetRecordCount(int count)
{
    if (count < 0 || count > kMaxRecordCount)
        throw EListError(DataSetText::ListCount(count));
    auto& rows = Rows();
    // Rows cut off by the shrink are released before the vector drops them.
    for (size_t i = static_cast<size_t>(count); i < rows.size(); ++i)
        Release(rows[i]);
    rows.resize(static_cast<size_t>(count));
    if (GetCurrentIndex() > count)
        SetCurrentIndex(count);
}

std::shared_ptr<TRecordData> TPagedDataProvider::CreateRecordData(quint8 flag)
{
    return std::make_shared<TPagedRecordData>(this, flag, DataSet().FieldCount());
}

void TPagedDataProvider::SetPageRange(int pageNumber, int pageSize)
{
    // Page numbers and sizes below 1 count as 1. For example, page 3 with size 10 covers rows 20
    // to 29, capped at the last row.
    const int page = std::max(pageNumber, 1);
    const int size = std::max(pageSize, 1);
    m_first = (page - 1) * size;
    m_last = std::min(page * size - 1, GetRecordCount() - 1);
}

void TPagedDataProvider::MergePage(TVirtualDataset& page)
{
    TCustomDataProvider& source = page.Provider();
    int i = m_first;
    for (int p = 0; p < source.GetRecordCount() && i < GetRecordCount(); ++p, ++i) {
        if (!source.HasRecordAt(p))
            continue;
        auto& slot = Rows()[static_cast<size_t>(i)];
        if (slot == nullptr)
            slot = CreateRecordData(rmPaged);
        else if (slot->Flag == rmPlaceholder)
            slot->Flag = rmPaged;
        const auto* paged = dynamic_cast<const TPagedRecordData*>(slot.get());
        // Rows that are not TPagedRecordData, or are not pinned, take the page's values, while
        // pinned rows keep their own. A record missing from the page still uses up its row.
        if (paged == nullptr || !paged->Pinned)
            slot->Values = source.GetRecordAt(p)->Values;
    }
}

} // namespace qn
