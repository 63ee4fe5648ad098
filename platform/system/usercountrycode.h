#pragma once

#include <QString>

namespace qn {

// The international calling code of the user's locale ("49" for Germany), as the system
// gives it; empty when the locale names none.
QString UserCountryCallingCode();

} // namespace qn
