/*
 * Loads a container for forwarding: items can be kept packed, with only their service name read
 * and their complete bytes held as raw blocks, and later written back out unchanged.
 */
#include "wire/serviceserverstreamstorage.h"

namespace qn {

TServiceServerStreamStorage::TServiceServerStreamStorage(QByteArrayView bytes, bool raw)
{
    LoadFromStream(bytes, raw);
}

TServiceServerStreamStorage::TServiceServerStreamStorage(const QByteArray& bytes, bool raw)
{
    LoadFromStream(bytes, raw);
}

void TServiceServerStreamStorage::LoadFromStream(QByteArrayView bytes, bool raw)
{
    // Passes false for checkPartSize, so only the whole-size check limits parts; fromRawData wraps
    // the view without copying it.
    LoadItems(QByteArray::fromRawData(bytes.data(), bytes.size()), false, raw);
}

void TServiceServerStreamStorage::LoadFromStream(const QByteArray& bytes, bool raw)
{
    LoadItems(bytes, false, raw);
}

void TServiceServerStreamStorage::SaveRawToStream(QByteArray& target) const
{
    QByteArray bytes = HeadBytes();
    // Each raw block already holds its five size fields and parts, so appending them after N, L
    // and the header rebuilds the container byte for byte.
    for (const auto& item : m_items)
        bytes += item->RawBlock();
    target = bytes;
}

} // namespace qn
