#pragma once

#include "uikit/menudraw/menutypes.h"

#include <QString>

class QFontMetrics;
class QPainter;

namespace qn {

// The width the text takes when drawn (no cut).
int TextWidth(const QFontMetrics& metrics, const QString& text);
// The text cut at its end, whole characters at a time, until it plus "..." fits the width;
// the text itself when it fits or the width is 0 or less. Nothing fitting gives "...".
QString CutTextToWidth(const QFontMetrics& metrics, const QString& text, int maxWidth);

// Draws the text with its top-left at (x, y), unclipped, in the painter's font and pen colour
// with the 3D effect (highlight and shadow copies in the button colours); cut with "..."
// to maxWidth when that is greater than 0. The pen is left as it was.
void DrawText3D(QPainter& painter, int x, int y, int maxWidth, T3DEffect effect, const QString& text);

} // namespace qn
