/*
 * Returns one message value as text, or empty when the index is past the end or the value is an
 * array.
 */
#include "datagate/callelement.h"

#include "transport/servicestream.h"

namespace qn {

QString CallElement(const TServiceStream& item, qsizetype index)
{
    const QList<TVariant>& values = item.Message().Values;
    return index < values.size() && !values.at(index).IsArray() ? values.at(index).ToString() : QString();
}

} // namespace qn
