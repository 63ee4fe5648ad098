#include "dataset/recorddata.h"

#include <atomic>

namespace qn {

TRecordData::TRecordData(TCustomDataProvider* owner, quint8 flag, int valueCount)
    : TRecordData(owner, flag, QVariantList(valueCount))
{
}

TRecordData::TRecordData(TCustomDataProvider* owner, quint8 flag, TRecordValues values)
    : Flag(flag), Values(std::move(values)), m_owner(owner), m_recordId(NewRecordId())
{
}

qint32 TRecordData::NewRecordId()
{
    // A counter instead of a hash of a fresh GUID: hashes into 28 bits collide after a few
    // ten thousand rows, and two rows with one id confuse every view keyed by it.
    static std::atomic<qint32> next { 1 };
    qint32 id = next.fetch_add(1, std::memory_order_relaxed);
    if (id <= 0) { // after 2^31 rows: start over above 0
        next.store(2, std::memory_order_relaxed);
        id = 1;
    }
    return id;
}

} // namespace qn
