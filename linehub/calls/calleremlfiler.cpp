/*
 * Works out where a composed call note is filed, and files it. PlaceOfOwn uses the uid and
 * creation time directly when they already have the form a read-back header gives them. Otherwise
 * it writes the X-header lines and reads them back, with the clock's local time as fallback, so
 * that PlaceOf sees what it would see after filing. FileNote reads the header, writes the file at
 * the chosen place, then adds the table row.
 */
#include "linehub/calls/calleremlfiler.h"

#include "foundation/text/datetime.h"
#include "linehub/calls/callnotecomposer.h"
#include "linehub/calls/plainnotewriter.h"

#include <algorithm>

namespace qn {

namespace {

bool IsAsciiAlphanumeric(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

TFilePath TCallerEMLFiler::PlaceOfOwn(const TXData& own, const IClock& clock)
{
    TSmartEmailheader header;
    // Read back, such a uid is only upper-cased, and a time after the first day keeps its day.
    if (!own.uid.isEmpty() && std::all_of(own.uid.begin(), own.uid.end(), IsAsciiAlphanumeric)
        && own.fileCreation >= 1 && IsValidDateTime(own.fileCreation)) {
        header.own.uid = own.uid.toUpper();
        header.own.fileCreation = own.fileCreation;
    } else {
        // Any other values take the same round trip through header text that a filed note takes,
        // so the chosen place matches.
        header.own = ReadXHeaders(XHeaderLines(own).join(QStringLiteral("\r\n")),
                                  DateTimeFromQDateTime(clock.LocalTime()));
    }
    return PlaceOf(header, clock);
}

TFilePath TCallerEMLFiler::PlaceOfStamp(const TCallNoteStamp& stamp, const IClock& clock)
{
    TXData own;
    own.uid = stamp.uid;
    own.fileCreation = stamp.created;
    return PlaceOfOwn(own, clock);
}

TSmartEmailheader TCallerEMLFiler::ReadNote(const QByteArray& eml)
{
    SetEml(eml);
    return ParseEmlHeader(eml, Now());
}

TSmartEmailheader TCallerEMLFiler::ReadNote(const TEMLComposerResult& note)
{
    if (!note.plainParts)
        return ReadNote(note.eml);
    SetEml(note.eml);
    return PlainNoteHeader(*note.plainParts, Now());
}

TFilePath TCallerEMLFiler::FileNote(const QByteArray& eml)
{
    const TSmartEmailheader header = ReadNote(eml);
    const TFilePath place = PlaceOf(header);
    // The file is written before the row is added, so a write that throws leaves no row.
    WriteMessageFile(RootFolder(), place, eml);
    AddRow(header, place, {}, {});
    return FilePath();
}

} // namespace qn
