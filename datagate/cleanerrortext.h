#pragma once

#include <QString>

#include <exception>

namespace qn {

// The text of an error on its way into a reply. A database engine's message loses the
// engine's vendor marks, double blanks become "|" and "Error: " goes in front; any other
// message stays as it is.
QString CleanErrorText(const QString& message, bool engineError);
// The same for a caught error: engine errors are cleaned, others keep their message.
QString CleanErrorText(const std::exception& error);

} // namespace qn
