#pragma once

#include <QString>

namespace qn {

// Outside text (host names, error texts, caller names, search words) made safe to put into
// rich text: "&", "<", ">" and '"' become entities and every line break (CR LF, CR or LF)
// becomes "<br>", so that the text can never open a tag of its own.
QString EscapeMiniHtml(const QString& text);

} // namespace qn
