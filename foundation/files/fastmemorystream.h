#pragma once

#include "foundation/files/memorystream.h"

namespace qn {

// A memory stream that grows ahead: when more room is needed it asks for half its current
// capacity more, or 1 MiB more once it holds over 1 MiB, so that many small writes do not
// copy the block each time.
class TFastMemoryStream : public TMemoryStream {
protected:
    qint64 Realloc(qint64 requested) const override;
};

// Copies the whole source (from its start), or with fromPosition the rest from its current
// position, into the target from the target's start; the target then holds exactly those
// bytes. Afterwards the target, and the source when the whole was copied, stand at 0.
// Nothing happens when there is nothing to copy.
void CopyStreamToFastStream(TMemoryStream& source, TMemoryStream& target, bool fromPosition);

} // namespace qn
