#pragma once

#include "linehub/calls/customemlfiler.h"

#include <QByteArray>

namespace qn {

// linehub's filer for one composed call note.
class TCallerEMLFiler : public TCustomEMLFiler {
public:
    using TCustomEMLFiler::TCustomEMLFiler;

    // A composed note read before it is written: its header and its place.
    struct TPlacedNote {
        TSmartEmailheader header;
        TFilePath place;
    };
    // Reads the note and chooses its place; the file is written by WriteMessageFile (on any
    // thread) and the row added by AddRow once it is there.
    TPlacedNote PlaceNote(const QByteArray& eml);

    // Files the note and appends its row.
    TFilePath FileNote(const QByteArray& eml);
};

} // namespace qn
