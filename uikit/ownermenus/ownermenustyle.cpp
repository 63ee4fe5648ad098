/*
 * Answers style queries for owner-drawn menu windows and passes every other query, including those
 * for menus of style oxmNormal, to the proxied base style. DrawnMenu is the one test each override
 * applies first.
 */
#include "uikit/ownermenus/ownermenustyle.h"

#include "uikit/ownermenus/menudata.h"
#include "uikit/ownermenus/menuitem.h"
#include "uikit/ownermenus/ownerdrawnmenu.h"

namespace qn {
namespace {

const TOwnerDrawnMenu* DrawnMenu(const QWidget* widget)
{
    const auto* menu = qobject_cast<const TOwnerDrawnMenu*>(widget);
    return menu && menu->OwnerDrawn() ? menu : nullptr;
}

} // namespace

int TOwnerMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (DrawnMenu(widget)) {
        switch (metric) {
        case PM_MenuPanelWidth:
            // sizeHint of the menu window adds this frame twice when it sizes a vertical banner.
            return 2;
        case PM_MenuHMargin:
        case PM_MenuVMargin:
        case PM_MenuDesktopFrameWidth:
        case PM_MenuTearoffHeight:
            return 0;
        default:
            break;
        }
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize TOwnerMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                        const QWidget* widget) const
{
    if (const TOwnerDrawnMenu* menu = DrawnMenu(widget)) {
        // The action is recorded by initStyleOption just before Qt asks. Without one, the query
        // falls through to the base style.
        if (type == CT_MenuItem && menu->MeasuringAction())
            return menu->MeasureAction(menu->MeasuringAction());
        if (type == CT_Menu)
            return size;
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int TOwnerMenuStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                               QStyleHintReturn* returnData) const
{
    if (DrawnMenu(widget)) {
        switch (hint) {
        case SH_Menu_AllowActiveAndDisabled:
        case SH_Menu_MouseTracking:
            return 1;
        case SH_Menu_SupportsSections:
        // Keyboard search is off because keyPressEvent does its own letter matching.
        case SH_Menu_KeyboardSearch:
        case SH_Menu_FadeOutOnHide:
        case SH_Menu_FillScreenWithScroll:
            return 0;
        default:
            break;
        }
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace qn
