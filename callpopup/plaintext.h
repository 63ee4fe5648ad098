#pragma once

#include <QString>

namespace qn {

// A line without markup: "<BR>" and "<HR>" (any case) become CR LF, every run from "<" to
// the next ">" goes; a "<" that is never closed stays with the text after it.
QString PlainText(const QString& html);

} // namespace qn
