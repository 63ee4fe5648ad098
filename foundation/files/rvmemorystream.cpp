/*
 * Rounds this stream's capacity up in 256 KiB steps rather than 8 KiB.
 */
#include "foundation/files/rvmemorystream.h"

namespace qn {

qint64 TRVMemoryStream::Realloc(qint64 requested) const
{
    return RoundedCapacity(requested, 0x40000);
}

} // namespace qn
