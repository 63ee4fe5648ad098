#pragma once

#include <QString>

#include <functional>

class QMessageBox;

namespace qn {

// Runs a prepared modal box; tests record the boxes instead.
using TBoxRunner = std::function<void(QMessageBox& box)>;
void ExecBox(QMessageBox& box);

// What a GUI program shows when it could not join the hub: the hub client's message in an
// error box that stays on top of everything, then its error as the program's error display
// shows it (application name as caption, a full stop closing the text).
void ShowRegistrationFailure(const QString& caption, const QString& text, const QString& error,
                             const TBoxRunner& run = ExecBox);

// The text of the error display: a closing full stop is added unless one is there.
QString ErrorDisplayText(const QString& error);

} // namespace qn
