/*
 * Rebuilds the tray menu's items each time it pops up and routes a click by the item's tag.
 * TrayItemClick first runs beforeItem, then the one callback bound to that tag, and skips any that
 * are unset.
 */
#include "phonedesk/traymenu.h"

#include "uikit/ownermenus/menuitem.h"

namespace qn {

TTrayMenu::TTrayMenu(QWidget* parent) : TTextoxPopupMenu(parent)
{
    setObjectName(QStringLiteral("TrayMenu"));
}

void TTrayMenu::PreparePopup()
{
    TTextoxPopupMenu::PreparePopup();
    ClearExtraItems();
    ShowEditItems(false);
    SymbolItem()->setVisible(false);
    SetBannerCaption(QStringLiteral("TAPI"));
    Font()->SetSize(9);
    // Every action item shares this handler, so the tag given to AddItem is all that TrayItemClick
    // has to switch on.
    const auto click = [this](ToxMenuItem& item) { TrayItemClick(item.Tag()); };
    AddItem(QStringLiteral("<b>Wählfenster öffnen</b>"), kOpen, {}, click)->SetDefault(true);
    // Separators carry tag 0 and get no click handler.
    AddItem(QStringLiteral("-"), 0, {}, {});
    AddItem(QStringLiteral("TAPI einstellen"), kSetup, {}, click);
    AddItem(QStringLiteral("Desktop-Verknüpfung erstellen"), kShortcut, {}, click);
    AddItem(QStringLiteral("-"), 0, {}, {});
    AddItem(QStringLiteral("Beenden (nicht erforderlich)"), kQuit, {}, click);
}

void TTrayMenu::TrayItemClick(int tag)
{
    if (beforeItem)
        beforeItem();
    const std::function<void()>* action = nullptr;
    switch (tag) {
    case kOpen: action = &onOpen; break;
    case kSetup: action = &onSetup; break;
    case kShortcut: action = &onShortcut; break;
    case kQuit: action = &onQuit; break;
    // Tag 0 or an unknown tag leaves action null, so only beforeItem runs.
    default: break;
    }
    if (action && *action)
        (*action)();
}

} // namespace qn
