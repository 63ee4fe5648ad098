#pragma once

#include "linehub/calls/callnoteparts.h"

#include <optional>

namespace qn {

// The bytes WriteNoteWithGMime gives, written directly, as long as every header value stays as it
// is (plain ASCII that needs no quoting, encoding or folding); none otherwise.
std::optional<QByteArray> WritePlainNote(const TCallNoteParts& parts);

} // namespace qn
