#pragma once

#include "callpopup/notifyitem.h"

#include <QString>

namespace qn {

// What notification processing needs of the window: the list's lines with their records,
// and the window's reactions.
class INotifierView {
public:
    virtual ~INotifierView() = default;

    virtual int LineCount() const = 0;
    virtual const TNItem& LineItem(int index) const = 0;
    // The top-most line with this uid; -1 when there is none. An empty uid matches no line.
    virtual int FindLine(const QString& uid) const = 0;
    virtual void UpdateLine(int index, const QString& text, const TNItem& item) = 0;
    virtual void InsertLine(int index, const QString& text, const TNItem& item) = 0;

    virtual void BeginUpdate() = 0;
    // Ends the update; selects line 0 when no line is selected.
    virtual void EndUpdate() = 0;
    // Plays one sound file; a file that cannot be played is passed over.
    virtual void PlaySound(const QString& fileName) = 0;
    // Shows the window (or repaints it when it is shown).
    virtual void ShowNotifier() = 0;
};

} // namespace qn
