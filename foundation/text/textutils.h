#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace qn {

// Small text helpers shared by all programs.

// Replaces every occurrence of the pattern, ASCII letters compared without regard to case,
// left to right in one pass (a replacement is never searched again). An empty text or
// pattern leaves the text unchanged.
void ReplaceAllIgnoreCase(QString& text, const QString& pattern, const QString& replacement);

// Every occurrence of the marker ("<br>"), in any case, becomes CR LF; and back (CR LF to
// the marker as given).
QString LineBreaksFromMarker(const QString& text, const QString& marker);
QString LineBreaksToMarker(const QString& text, const QString& marker);

// Parts of the text between exact separators. Empty text or a negative maxCount give no
// parts; an empty separator gives the whole text. With maxCount > 0 the part number maxCount
// runs to the end. Empty parts between adjacent separators are kept; a separator at the very
// end adds no empty part. finalLength > 0 then cuts or pads (with empty parts) the result.
QStringList SplitString(const QString& separator, const QString& text, int maxCount = 0, int finalLength = 0);

// "1" and "0" for flags stored as text.
bool StrIsOne(const QString& text);
QString BoolToOneZero(bool value);

// Character classes of FilterChars.
enum TCharClass : unsigned { ccDigits = 1, ccLower = 2, ccUpper = 4 };

// Keeps each character of a chosen class (ASCII digits, a-z, A-Z) or of the extra
// characters; any other becomes the replacement, or is dropped when the replacement is NUL.
QString FilterChars(const QString& text, unsigned classes, const QString& extra, QChar replacement);

// Plain text of a small piece of HTML: CR LF CR LF becomes CR LF; "<br>", "<b>", "</b>",
// "&quot;", "&amp;", "&lt;" and "&nbsp;" go (any case); every other tag from "<" to the next
// ">" goes; the result is trimmed. A "<" without a closing ">" stays.
QString StripHtml(const QString& text);

// The number in the German format, 0 when the text is not a number.
double StrToFloatZero(const QString& text);

} // namespace qn
