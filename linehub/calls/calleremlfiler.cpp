#include "linehub/calls/calleremlfiler.h"

namespace qn {

TCallerEMLFiler::TPlacedNote TCallerEMLFiler::PlaceNote(const QByteArray& eml)
{
    SetEml(eml);
    TPlacedNote note {ParseEmlHeader(eml, Now()), {}};
    note.place = PlaceOf(note.header);
    return note;
}

TFilePath TCallerEMLFiler::FileNote(const QByteArray& eml)
{
    const TPlacedNote note = PlaceNote(eml);
    WriteMessageFile(RootFolder(), note.place, eml);
    AddRow(note.header, note.place, {}, {});
    return FilePath();
}

} // namespace qn
