/*
 * Reads and writes a storage of service streams in which each item can keep its bytes exactly as
 * they came. LoadFromStream reads the head, then each item's parts, and either unpacks them or
 * stores the item's exact slice as its raw block. SaveRawToStream writes the head followed by
 * those raw blocks.
 */
#include "transport/serviceserverstreamstorage.h"

#include "transport/bytecursor.h"

namespace qn {

TServiceServerStreamStorage::TServiceServerStreamStorage(QByteArrayView bytes, bool raw)
{
    LoadFromStream(bytes, raw);
}

void TServiceServerStreamStorage::LoadFromStream(QByteArrayView bytes, bool raw)
{
    TByteCursor cursor(bytes);
    qint32 count = 0;
    // A head that ReadHead refuses leaves the storage without items.
    if (!ReadHead(cursor, count))
        return;
    for (qint32 i = 0; i < count && cursor.Remaining() >= 4; ++i) {
        auto item = std::make_unique<TServiceStream>();
        const qsizetype start = cursor.Position();
        ReadParts(cursor, *item, false);
        if (raw) {
            for (int part = TServiceStream::ValuesPart; part < TServiceStream::kPartCount; ++part)
                item->GetPart(part).clear();
            // The slice runs from the item's first size field to where ReadParts stopped, so
            // writing it back gives the item byte for byte.
            item->SetRawBlock(bytes.sliced(start, cursor.Position() - start).toByteArray());
        } else {
            item->UnpackParts();
        }
        AddExisting(std::move(item));
    }
}

void TServiceServerStreamStorage::SaveRawToStream(QByteArray& target) const
{
    QByteArray bytes = HeadBytes();
    for (const auto& item : m_items)
        bytes += item->RawBlock();
    target = bytes;
}

} // namespace qn
