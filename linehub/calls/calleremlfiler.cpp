#include "linehub/calls/calleremlfiler.h"

namespace qn {

TFilePath TCallerEMLFiler::PlaceOfOwn(const TXData& own) const
{
    TSmartEmailheader header;
    header.own = ReadXHeaders(XHeaderLines(own).join(QStringLiteral("\r\n")), Now());
    return PlaceOf(header);
}

TSmartEmailheader TCallerEMLFiler::ReadNote(const QByteArray& eml)
{
    SetEml(eml);
    return ParseEmlHeader(eml, Now());
}

TFilePath TCallerEMLFiler::FileNote(const QByteArray& eml)
{
    const TSmartEmailheader header = ReadNote(eml);
    const TFilePath place = PlaceOf(header);
    WriteMessageFile(RootFolder(), place, eml);
    AddRow(header, place, {}, {});
    return FilePath();
}

} // namespace qn
