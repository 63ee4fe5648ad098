#pragma once

#include <QString>

namespace qn {

// The dialable number in a free text: without letters every digit and "+" in order; with
// letters the longest run of digits, "+", "-", "/" and "\" (the first of equal ones) without
// its separators. Empty when there is none.
QString ExtractPhoneNumber(const QString& text);

} // namespace qn
