/*
 * Builds one-line texts for service errors: a single element of the call message, and the
 * bracketed tail of error, element 0 and header lines.
 */
#include "datagate/services/serviceitemtext.h"

using namespace Qt::StringLiterals;

namespace qn {
namespace {

QString OneLine(QString text)
{
    // Only CR LF pairs become blanks; a lone CR or LF stays as it is.
    return text.replace(u"\r\n"_s, u" "_s);
}

} // namespace

QString ItemElement(const TServiceStream& item, int index)
{
    const QList<TVariant>& values = item.Message().Values;
    return index < values.size() && !values.at(index).IsArray() ? values.at(index).ToString() : QString();
}

QString ItemErrorDetails(const QString& cleanedError, const TServiceStream& item)
{
    return u'[' + cleanedError + u"] [SQL:"_s + OneLine(ItemElement(item, 0)) + u"] [Header:"_s
        + OneLine(item.Values().Text()) + u']';
}

} // namespace qn
