#pragma once

#include <QString>

namespace qn {

// The MD5 digest of the text's ANSI bytes as 32 upper-case hexadecimal digits. Keys paged
// queries and document number ranges.
QString MD5Hex(const QString& text);

} // namespace qn
