#pragma once

#include "foundation/text/datetime.h"
#include "linehub/calls/xheaders.h"

#include <QByteArray>
#include <QString>

namespace qn {

// The parsed header of one message file.
struct TSmartEmailheader {
    QString sender;     // "From" as written
    QString subject;
    TDateTime date = 0; // the header date; 0 when missing or unreadable
    QString recipients; // "To" as written
    QString customLines;
    TXData own;
};

// Reads the header of an EML text. A text the MIME parser refuses leaves the fields empty.
TSmartEmailheader ParseEmlHeader(const QByteArray& eml, TDateTime now);

// The first mail address in a text holding "@" (the whole text when none matches); a text
// without "@" unchanged.
QString ExtractMailAddress(const QString& text);

} // namespace qn
