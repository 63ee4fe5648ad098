#pragma once

#include <QObject>

class QWidget;

namespace qn {

// True for a framed dialog or tool window of fixed size that allows neither minimising nor
// maximising: its frame shows only the close button.
bool AllowsOnlyClosing(const QWidget* form);

// Gives such windows a frame with only the close button. Qt asks for it through the Motif
// hints, which most window managers follow; Openbox draws its minimise and maximise buttons
// whatever those say and leaves them out only for toolbar-typed windows, so there a
// close-only window is typed a toolbar (and a dialog, for the rest) before it is mapped.
// Installed on the application by the GUI start-up.
class TCloseOnlyFrames : public QObject {
public:
    explicit TCloseOnlyFrames(QObject* parent = nullptr) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace qn
