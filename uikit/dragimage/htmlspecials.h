#pragma once

#include <QString>

namespace qn {

// Signs that the mini-HTML renderer draws from their names: " & " and a double quote
// between blanks, "§", "‰", "®", "©", "¶", "™" and the word "euro" (any letter case, whole
// words only, so "Europa" stays) become their entities.
QString HtmlEscapeSpecials(const QString& text);

} // namespace qn
