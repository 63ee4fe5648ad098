#pragma once

#include <QString>

namespace qn {

// The plain text a row's or cell's mini-HTML shows, for its hint: "<br>" (any case, also
// "<br/>") becomes a line break, every other tag goes, the entities an escaped field value
// holds (&lt; &gt; &quot; &#39; &amp; &nbsp;) are read back, and the text is trimmed. A "<"
// that is never closed stays.
QString RowHintText(const QString& html);

} // namespace qn
