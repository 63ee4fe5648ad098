#pragma once

#include <QString>
#include <QStringList>

#include <set>

namespace qn {

// Lower case as the suggestion filter compares: A to Z and the capital umlauts Ä Ö Ü only;
// everything else (ß, É, ...) stays.
QString LowerCaseGerman(const QString& text);

// The suggestions for a typed text: the items (in their order) whose beginning, lowered with
// LowerCaseGerman, equals the lowered typed text; at most limit of them.
inline constexpr int kMaxSuggestions = 1000;
QStringList FilterSuggestions(const std::set<QString>& items, const QString& typed, int limit = kMaxSuggestions);

// Rows the open list is high for a number of suggestions: one for none, at least three, at
// most kSuggestRows.
inline constexpr int kSuggestRows = 15;
int SuggestListRows(int count);

// A list row as mini-HTML: the typed part plain, the completion bold, both escaped. A row
// that does not start with the typed text is drawn plain.
QString SuggestionRowHtml(const QString& text, const QString& typed);

} // namespace qn
