#pragma once

#include <QStringList>

namespace qn {

// What relauncher does at start: its first argument "STOP" or "START", exactly so written;
// anything else (also "stop") opens the window and waits for the user.
enum class TRelaunchAction { Wait, Stop, Start };

TRelaunchAction ActionFromArguments(const QStringList& arguments);

} // namespace qn
