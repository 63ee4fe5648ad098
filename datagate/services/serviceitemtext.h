#pragma once

#include "wire/servicestream.h"

#include <QString>

namespace qn {

// Element index of the call message's values as text; empty when absent or an array.
QString ItemElement(const TServiceStream& item, int index);

// The tail of a service's error text: "[" + error + "] [SQL:" + element 0 + "] [Header:" +
// the item's value lines + "]", with every CR LF a blank so that the text stays one line.
QString ItemErrorDetails(const QString& cleanedError, const TServiceStream& item);

} // namespace qn
