#pragma once

#include <QString>

namespace qn {

// The text of an error on its way into a reply. A database engine's message loses the
// engine's vendor marks, double blanks become "|" and "Error: " goes in front; any other
// message stays as it is.
QString CleanErrorText(const QString& message, bool engineError);

} // namespace qn
