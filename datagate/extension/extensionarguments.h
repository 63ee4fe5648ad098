#pragma once

#include <QString>
#include <QStringList>

namespace qn {

// The arguments an extension program gets from a client's "Parameter" (after the pipe name).
// A text without double quotes is one argument, trimmed ("zwei Worte" stays one; an empty
// text gives one empty argument). A text with double quotes is split at blanks outside
// quotes; the quotes go, "" inside quotes is one literal quote, backslashes stay as they are.
// The list is handed to the program as it is: no shell ever reads it.
QStringList ExtensionArguments(const QString& parameter);

} // namespace qn
