#pragma once

#include "dataset/datasetstate.h"

#include "wire/recordvalues.h"

namespace qn {

// The values a data set shows for one row: one slot per field (data fields first, in the
// order of the field definitions, then calculated fields). Values use the record stream's
// kinds (see TRecordVersion); an invalid QVariant is null. Blob and memo values sit in
// their slots like any other value and are shared, not copied, between buffers and rows;
// a row read from a stream lends the buffer its packed values.
struct TRecordBuffer {
    TRecordValues values;
    TBookmark bookmark;
    TBookmarkFlag flag = bfCurrent;
};

} // namespace qn
