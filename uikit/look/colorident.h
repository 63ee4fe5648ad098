#pragma once

#include "uikit/colors.h"

#include <QStringView>

namespace qn {

// The colour names a look file may use ("clWhite", "clBtnShadow", "ecDarkBlue", "clGold", ...),
// matched without regard to case. False for any other text.
bool LookupColorIdent(QStringView text, TColor& value);

} // namespace qn
