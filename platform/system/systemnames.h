#pragma once

#include <QString>

namespace qn {

// The computer's and the user's names as the system gives them, as the call notes show
// them: "Unbekannter Computer" and "Unbekannter Benutzer" when the system cannot tell. The
// user is the one the process runs as, not what the environment claims.
QString GetComputerNameText();
QString GetUserNameText();

} // namespace qn
