/*
 * Helpers the edit menu uses to query and change its target. Line edits, text edits and plain text
 * edits are handled by type checks. Other widgets are reached only through their readOnly property
 * and slots called by name.
 */
#include "uikit/editmenu/edittarget.h"

#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace qn {

bool IsReadOnlyTarget(const QWidget* target)
{
    if (!target)
        return true;
    const QVariant readOnly = target->property("readOnly");
    // A widget without the property counts as read-only, so over a push button cut, paste and the
    // symbol item are disabled.
    return !readOnly.isValid() || readOnly.toBool();
}

bool HasSelectedText(const QWidget* target)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(target))
        return line->hasSelectedText();
    if (const auto* text = qobject_cast<const QTextEdit*>(target))
        return text->textCursor().hasSelection();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(target))
        return plain->textCursor().hasSelection();
    return false;
}

bool IsPasswordField(const QWidget* target)
{
    const auto* line = qobject_cast<const QLineEdit*>(target);
    return line && line->echoMode() != QLineEdit::Normal;
}

void RunEditAction(QWidget* target, TEditAction action)
{
    if (!target)
        return;
    // Any value other than Cut, Copy and Paste picks selectAll.
    const char* slot = action == TEditAction::Cut     ? "cut"
                       : action == TEditAction::Copy  ? "copy"
                       : action == TEditAction::Paste ? "paste"
                                                      : "selectAll";
    // The slot is called by name through the meta-object system, so any widget with a slot of that
    // name works. For one without it, the call fails and its false result is ignored.
    QMetaObject::invokeMethod(target, slot);
}

bool InsertIntoField(QWidget* target, const QString& text)
{
    if (IsReadOnlyTarget(target))
        return false;
    if (auto* line = qobject_cast<QLineEdit*>(target)) {
        line->insert(text);
        return true;
    }
    if (auto* edit = qobject_cast<QTextEdit*>(target)) {
        edit->insertPlainText(text);
        return true;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(target)) {
        plain->insertPlainText(text);
        return true;
    }
    return false;
}

QWidget* TextFieldOf(QObject* receiver)
{
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget)
        return nullptr;
    if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QTextEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget))
        return widget;
    QWidget* parent = widget->parentWidget();
    // A text edit's viewport receives the mouse events, so a right click there maps to the edit
    // itself; the viewport of any other scroll area gives none.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(parent); area && area->viewport() == widget)
        if (qobject_cast<QTextEdit*>(area) || qobject_cast<QPlainTextEdit*>(area))
            return area;
    return nullptr;
}

} // namespace qn
