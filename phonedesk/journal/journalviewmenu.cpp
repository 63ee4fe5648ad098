/*
 * Fills the journal's font menu each time it pops up: the base edit items are hidden, a banner is
 * set, and items are added that step the font size by one within 8 to 12 or switch the view, each
 * reporting through the owner's callbacks.
 */
#include "phonedesk/journal/journalviewmenu.h"

#include "uikit/ownermenus/menuitem.h"

namespace qn {

TJournalViewMenu::TJournalViewMenu(QWidget* parent) : TTextoxPopupMenu(parent)
{
}

void TJournalViewMenu::PreparePopup()
{
    TTextoxPopupMenu::PreparePopup();
    ClearExtraItems();
    ShowEditItems(false);
    SymbolItem()->setVisible(false);
    SetBannerCaption(QStringLiteral("Schrift"));
    // Without a callback the size counts as the largest, so the larger item starts disabled. The
    // size is captured when the menu is built, so a click reports one step from the size at popup
    // time.
    const int size = currentFontSize ? currentFontSize() : kLargestFont;
    ToxMenuItem* larger = AddItem(QStringLiteral("</b>Schrift<b> +"), kLarger, {}, [this, size](ToxMenuItem&) {
        if (onFontSize)
            onFontSize(std::min(size + 1, kLargestFont));
    });
    larger->setEnabled(size < kLargestFont);
    ToxMenuItem* smaller = AddItem(QStringLiteral("</b>Schrift<b> - "), kSmaller, {}, [this, size](ToxMenuItem&) {
        if (onFontSize)
            onFontSize(std::max(size - 1, kSmallestFont));
    });
    smaller->setEnabled(size > kSmallestFont);
    AddItem(QStringLiteral("</b>Ansicht ändern..<b>"), kSwitchView, {}, [this](ToxMenuItem&) {
        if (onSwitchView)
            onSwitchView();
    });
    Font()->SetSize(9);
}

} // namespace qn
