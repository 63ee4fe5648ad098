/*
 * Applies the shared popup look by adding three options to the menu's existing ones and setting
 * the menu, banner and background values.
 */
#include "uikit/ownermenus/bannermenulook.h"

#include "uikit/ownermenus/popupmenu.h"

namespace qn {

void SetBannerMenuLook(ToxPopupMenu& menu, const QString& caption)
{
    menu.SetOptions(menu.Options() | TOxm::oxmCustomFont | TOxm::oxmBanner | TOxm::oxmBackground);
    menu.SetColor(clYellow);
    ToxBanner* banner = menu.Banner();
    banner->Font()->SetName(QStringLiteral("Tahoma"));
    // A height of -11 gives an 11-pixel font in ToQFont. Size reports it as round(8.25) = 8
    // points.
    banner->Font()->SetHeight(-11);
    banner->Font()->SetColor(clWhite);
    banner->SetColor(RGBColor(128, 128, 128));
    banner->SetGradient(clWhite);
    banner->SetStyle(TOxm::oxmVertGradient);
    banner->SetVertical(true);
    banner->SetCaption(caption);
    menu.Background()->SetStyle(TOxm::oxmHorzGradient);
    menu.Background()->SetGradient(RGBColor(240, 251, 255));
    menu.SetSelectionStyle(TOxm::oxmNormSel);
}

} // namespace qn
