#pragma once

#include "foundation/files/memorystream.h"

namespace qn {

// A memory stream whose capacity is always a multiple of 256 KiB (a request equal to the
// current size is taken as it is), for streams that grow in large steps.
class TRVMemoryStream : public TMemoryStream {
protected:
    qint64 Realloc(qint64 requested) const override;
};

} // namespace qn
