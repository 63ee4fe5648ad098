/*
 * Two overloads unpack one serialized call item by handing its bytes to
 * TServiceStreamStorage::LoadSingleItem.
 */
#include "datagate/services/readserviceitem.h"

#include "wire/servicestreamstorage.h"

namespace qn {

TServiceStream ReadServiceItem(QByteArrayView rawItem)
{
    return TServiceStreamStorage::LoadSingleItem(QByteArray::fromRawData(rawItem.data(), rawItem.size()));
}

TServiceStream ReadServiceItem(const QByteArray& rawItem)
{
    return TServiceStreamStorage::LoadSingleItem(rawItem);
}

} // namespace qn
