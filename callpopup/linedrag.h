#pragma once

#include "callpopup/notifyitem.h"

#include <QString>

class QDrag;
class QFont;
class QObject;

namespace qn {

class TImageList;

// What a line dragged out of the notifier carries: the sender's mail address (the last word
// with "@", without angle brackets and quotes), or the sender unchanged when it holds no "@";
// "Unbekannt" for a line without sender.
QString ExtractMailWord(const QString& text);
QString LineDragText(const TNItem& item);
// The card shown while dragging: name, sender, picture, time and date of the line, the
// picture being the first "idx:1" to "idx:10" of the line's own template (else "idx:0").
QString LineCardHtml(const TNItem& item);
// The drag of a line: its text, and the card as the picture held at its bottom right corner.
QDrag* MakeLineDrag(QObject* source, const TNItem& item, const TImageList* images, const QFont& font);

} // namespace qn
