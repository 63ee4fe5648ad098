#include "wire/serviceserverstreamstorage.h"

namespace qn {

TServiceServerStreamStorage::TServiceServerStreamStorage(QByteArrayView bytes, bool raw)
{
    LoadFromStream(bytes, raw);
}

void TServiceServerStreamStorage::LoadFromStream(QByteArrayView bytes, bool raw)
{
    LoadItems(bytes, false, raw);
}

void TServiceServerStreamStorage::SaveRawToStream(QByteArray& target) const
{
    QByteArray bytes = HeadBytes();
    for (const auto& item : m_items)
        bytes += item->RawBlock();
    target = bytes;
}

} // namespace qn
