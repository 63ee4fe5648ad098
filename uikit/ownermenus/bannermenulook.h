#pragma once

#include <QString>

namespace qn {

class ToxPopupMenu;

// The look the suite's own popup menus share: a yellow menu whose background fades
// horizontally towards RGB 240, 251, 255, a vertical grey banner fading to white with its
// caption in white Tahoma 11 px, normal selection. The menu's item font stays the caller's.
void SetBannerMenuLook(ToxPopupMenu& menu, const QString& caption);

} // namespace qn
