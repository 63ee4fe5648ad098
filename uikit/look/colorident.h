#pragma once

#include "uikit/colors.h"

#include <QStringView>

namespace qn {

// The "default colour" of the look rules: a widget given it takes its palette role back from
// its parent.
inline constexpr TColor clDefault = 0x20000000;

// The colour names a look file may use ("clWhite", "clBtnShadow", "ecDarkBlue", "clGold", ...),
// matched without regard to case. False for any other text.
bool LookupColorIdent(QStringView text, TColor& value);

} // namespace qn
