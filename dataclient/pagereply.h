#pragma once

#include "foundation/files/stringlist.h"

namespace qn {

// The page values of a paged query's reply, read and checked before any of them is used:
// every product and sum is formed in 64 bits, and a value out of bounds (a page past the
// rows, a row count beyond what a client can hold) raises Exception, as damaged rows do.
// Absent or non-numeric values fall back as they always did (page size 10, the rest 0).
struct TPageReply {
    static constexpr qint64 kMaxTotalRows = 10000000; // empty slots cost memory up front
    static constexpr qint64 kMaxPageSize = 1000000;

    int page = 0;
    int pageCount = 0;
    int pageSize = 10;
    int position = 0;
    int totalRows = 0;
    qint32 gotoError = 0;
    int gotoPage = 0;   // 0: the reply names no goto row
    int gotoOffset = 0;

    static TPageReply Read(const TStringList& values);
    // Index (from 0) of the goto row, -1 when there is none.
    qint64 GotoIndex() const;
    // Refuses a page holding more rows than its size.
    void CheckRowsReceived(qint64 rows) const;
};

} // namespace qn
