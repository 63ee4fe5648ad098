#pragma once

#include <QString>

namespace qn {

// The named mutex that keeps linesetup to one instance per user.
inline const QString kLinesetupMutex = QStringLiteral("{F166AAF5-AC21-43C4-AF8F-ED77DD2A9B9C}");

// The whole program: single instance (a second start brings the running window forward and
// ends), the window, close-all and SIGTERM end it without sending anything.
int RunLinesetup(int argc, char** argv);

} // namespace qn
