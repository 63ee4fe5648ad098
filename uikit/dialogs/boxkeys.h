#pragma once

#include <Qt>

namespace qn {

enum class TBoxMode : quint8 { Message, Question, Input };

// The box's results: 1 for "Ja" and "Übernehmen"; 2 for "Nein", "Schließen", "Abbrechen"
// and for closing the box any other way.
inline constexpr int kBoxYes = 1;
inline constexpr int kBoxClose = 2;

// The control that has the focus when a key arrives.
enum class TBoxControl : quint8 { Other, Yes, No, Close, Accept, Cancel, Help, Combo };

struct TBoxKeyContext {
    TBoxMode mode = TBoxMode::Message;
    TBoxControl focus = TBoxControl::Other;
    bool cancelShown = true; // "Abbrechen" of an input box
    bool listOpen = false;   // the input combo's list is dropped down
};

enum class TBoxKeyAction : quint8 {
    Pass,     // the focused control handles the key
    Swallow,  // nobody does
    CloseYes, // the box closes with 1
    CloseNo,  // the box closes with 2
    FocusYes, FocusNo, FocusAccept, FocusCancel,
};

// What a key pressed in a box does. The box sees every key before its controls do.
TBoxKeyAction DecideBoxKey(const TBoxKeyContext& context, int key, Qt::KeyboardModifiers modifiers);

} // namespace qn
