#include "linehub/calls/calleremlfiler.h"

namespace qn {

TFilePath TCallerEMLFiler::FileNote(const QByteArray& eml)
{
    SetEml(eml);
    FileMessage(ParseEmlHeader(eml, Now()), {}, {});
    return FilePath();
}

} // namespace qn
