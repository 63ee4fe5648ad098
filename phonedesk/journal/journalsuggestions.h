#pragma once

#include <QStringList>

namespace qn {

// What a found call adds to the search field's suggestions: the lines of its name, the
// words of its name (blanks and commas separate, double quotes group) and its number;
// empty entries are left out.
QStringList JournalSuggestionTexts(const QString& name, const QString& number);

} // namespace qn
