#include "uikit/dialogs/boxkeys.h"

namespace qn {

namespace {

// Pressing Shift, Ctrl or Alt alone is no key of its own, whatever the platform reports.
bool IsModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_AltGr;
}

bool IsEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A button of the answers given Enter acts as if clicked; "Hilfe" leaves Enter to the box.
TBoxKeyAction EnterOnButton(TBoxControl focus)
{
    switch (focus) {
    case TBoxControl::Yes:
    case TBoxControl::Close:
    case TBoxControl::Accept: return TBoxKeyAction::CloseYes;
    case TBoxControl::No:
    case TBoxControl::Cancel: return TBoxKeyAction::CloseNo;
    case TBoxControl::Help:
    case TBoxControl::Other:
    case TBoxControl::Combo: break;
    }
    return TBoxKeyAction::Pass;
}

TBoxKeyAction Arrow(const TBoxKeyContext& context)
{
    switch (context.focus) {
    case TBoxControl::Yes: return TBoxKeyAction::FocusNo;
    case TBoxControl::No: return TBoxKeyAction::FocusYes;
    case TBoxControl::Accept: return context.cancelShown ? TBoxKeyAction::FocusCancel : TBoxKeyAction::Swallow;
    case TBoxControl::Cancel: return TBoxKeyAction::FocusAccept;
    default: return TBoxKeyAction::Pass;
    }
}

} // namespace

TBoxKeyAction DecideBoxKey(const TBoxKeyContext& context, int key, Qt::KeyboardModifiers modifiers)
{
    if (context.listOpen) // the list takes every key; Esc only closes it
        return TBoxKeyAction::Pass;
    if (IsEnter(key)) {
        const TBoxKeyAction onButton = EnterOnButton(context.focus);
        if (onButton != TBoxKeyAction::Pass)
            return onButton;
    }
    if (key == Qt::Key_F1)
        return TBoxKeyAction::Swallow;
    if (context.mode == TBoxMode::Message && !IsModifierKey(key)
        && !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        return TBoxKeyAction::CloseNo;
    if (IsEnter(key))
        return TBoxKeyAction::CloseYes;
    if (key == Qt::Key_Escape) {
        const bool cancelMissing = context.mode == TBoxMode::Input && !context.cancelShown;
        return cancelMissing ? TBoxKeyAction::CloseYes : TBoxKeyAction::CloseNo;
    }
    if (key == Qt::Key_Left || key == Qt::Key_Right)
        return Arrow(context);
    return TBoxKeyAction::Pass;
}

} // namespace qn
