#pragma once

#include "linehub/calls/customemlfiler.h"

#include <QByteArray>

namespace qn {

struct TCallNoteStamp;
struct TEMLComposerResult;

// linehub's filer for one composed call note.
class TCallerEMLFiler : public TCustomEMLFiler {
public:
    using TCustomEMLFiler::TCustomEMLFiler;

    // The place of a note whose own lines hold these values, as PlaceOf chooses it once the
    // note is read: known before the note is composed.
    TFilePath PlaceOfOwn(const TXData& own) const { return PlaceOfOwn(own, Clock()); }
    // The same without a filer: the filing time from the clock.
    static TFilePath PlaceOfOwn(const TXData& own, const IClock& clock);
    // The place of the note composed under the stamp.
    static TFilePath PlaceOfStamp(const TCallNoteStamp& stamp, const IClock& clock);
    // Reads a composed note for its row; the file is written by WriteMessageFile (on any
    // thread) and the row added by AddRow once it is there.
    TSmartEmailheader ReadNote(const QByteArray& eml);
    // The same for a note just composed: one written directly is not read again.
    TSmartEmailheader ReadNote(const TEMLComposerResult& note);

    // Files the note and appends its row.
    TFilePath FileNote(const QByteArray& eml);
};

} // namespace qn
