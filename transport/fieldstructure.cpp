/*
 * Turns field definitions into the quoted CSV "Struct" text, one line ended by CR LF per field.
 * Names are encoded as Windows-1252 before quoting.
 */
#include "transport/fieldstructure.h"

#include "foundation/percentcodec.h"
#include "foundation/win1252.h"

namespace qn {

QByteArray WriteFieldStructure(const QList<TFieldDef>& fields)
{
    QByteArray text;
    for (const TFieldDef& field : fields) {
        text += QuoteCsvField(Win1252::encode(field.name)) + ',' + QuoteCsvField(QByteArray::number(field.type)) + ','
            + QuoteCsvField(QByteArray::number(field.size)) + "\r\n";
    }
    return text;
}

} // namespace qn
