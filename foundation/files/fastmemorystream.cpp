/*
 * Grows a memory stream's capacity ahead of need and copies one memory stream into another.
 */
#include "foundation/files/fastmemorystream.h"

namespace qn {

qint64 TFastMemoryStream::Realloc(qint64 requested) const
{
    const qint64 capacity = Capacity();
    if (requested > capacity)
        requested += capacity > 1048575 ? 1048576 : capacity / 2;
    return TMemoryStream::Realloc(requested);
}

void CopyStreamToFastStream(TMemoryStream& source, TMemoryStream& target, bool fromPosition)
{
    const qint64 from = fromPosition ? source.Position() : 0;
    const qint64 count = source.Size() - from;
    // An empty or exhausted source leaves both streams, positions included, untouched.
    if (count <= 0)
        return;
    source.SetPosition(from);
    const QByteArray bytes = source.Read(count);
    target.SetSize(0);
    target.SetPosition(0);
    target.Write(bytes);
    target.SetPosition(0);
    if (!fromPosition)
        source.SetPosition(0);
}

} // namespace qn
