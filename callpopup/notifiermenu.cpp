/*
 * Sets up the notifier's context menu on each popup: base preparation first, then old extra items
 * cleared so the hide-time item appears once, and a click on it reports its tag as a
 * TNotifierMenuTag.
 */
#include "callpopup/notifiermenu.h"

#include "uikit/ownermenus/menufont.h"
#include "uikit/ownermenus/menuitem.h"

namespace qn {

TTAPIPopupMenu::TTAPIPopupMenu(std::function<void(TNotifierMenuTag tag)> chosen, QWidget* parent)
    : TTextoxPopupMenu(parent)
    , m_chosen(std::move(chosen))
{
    setObjectName(QStringLiteral("TTAPIPopupMenu"));
}

void TTAPIPopupMenu::PreparePopup()
{
    TTextoxPopupMenu::PreparePopup();
    ClearExtraItems();
    ShowEditItems(false);
    SymbolItem()->setVisible(false);
    SetBannerCaption(kNotifierMenuBanner);
    AddItem(kAskHideTimeCaption, int(TNotifierMenuTag::AskHideTime), {},
        [this](ToxMenuItem& item) { m_chosen(TNotifierMenuTag(item.Tag())); });
    Font()->SetSize(9);
}

} // namespace qn
