#pragma once

#include "linehub/calls/callnoteparts.h"

namespace qn {

// The note as GMime writes it, lines ending in CR LF.
QByteArray WriteNoteWithGMime(const TCallNoteParts& parts);

} // namespace qn
