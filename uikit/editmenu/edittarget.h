#pragma once

#include <QString>

class QObject;
class QWidget;

namespace qn {

// What the edit menu does to the text field it pops up over (line edits, text edits, plain
// text edits and anything else publishing "readOnly").

// Read-only when its "readOnly" property is true, and also when it has no such property.
bool IsReadOnlyTarget(const QWidget* target);
bool HasSelectedText(const QWidget* target);
// A line edit that hides what is typed.
bool IsPasswordField(const QWidget* target);

enum class TEditAction { Cut, Copy, Paste, SelectAll };
void RunEditAction(QWidget* target, TEditAction action);

// Inserts at the cursor, replacing the selection, as typing would: validators, the length
// limit and undo apply; the clipboard is left alone. False when the field takes no text.
bool InsertIntoField(QWidget* target, const QString& text);

// The text field an event receiver belongs to (a scroll area's viewport gives the scroll
// area); none for anything else.
QWidget* TextFieldOf(QObject* receiver);

} // namespace qn
