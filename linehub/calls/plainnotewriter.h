#pragma once

#include "linehub/calls/callnoteparts.h"
#include "linehub/calls/emlheader.h"

#include <optional>

namespace qn {

// The bytes WriteNoteWithGMime gives, written directly, as long as every header value stays as it
// is (plain ASCII that needs no quoting, encoding or folding); none otherwise.
std::optional<QByteArray> WritePlainNote(const TCallNoteParts& parts);
// What ParseEmlHeader reads from the note WritePlainNote wrote for these parts, known without
// reading it.
TSmartEmailheader PlainNoteHeader(const TCallNoteParts& parts, TDateTime now);

} // namespace qn
