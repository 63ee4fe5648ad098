#pragma once

#include <QString>

namespace qn {

// The text without mini-HTML tags: every character outside "<" ... ">" stays; quoted parts
// inside a tag (double or single quotes, with backslash escapes) may hold ">"; "<!--" ...
// "-->" comments go as a whole.
QString StripHtmlTags(const QString& text);

} // namespace qn
