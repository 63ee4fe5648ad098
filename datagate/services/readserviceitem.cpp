#include "datagate/services/readserviceitem.h"

#include "wire/ebadstream.h"
#include "wire/littleendian.h"
#include "wire/servicestreamstorage.h"

namespace qn {

TServiceStream ReadServiceItem(QByteArrayView rawItem)
{
    // Item count 1 and an empty header in front make it a container.
    QByteArray single;
    AppendInt32LE(single, 1);
    AppendInt32LE(single, 0);
    single += rawItem;
    TServiceStreamStorage storage;
    storage.LoadFromBuffer(single);
    if (storage.GetCount() != 1)
        throw EBadStream(QStringLiteral("Daten beschädigt: Eintrag unvollständig"));
    return std::move(storage.GetItem(0));
}

} // namespace qn
