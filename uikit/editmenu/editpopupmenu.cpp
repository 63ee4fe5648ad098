/*
 * Builds the edit menu and routes its clicks. The constructor sets the banner look and creates the
 * six fixed items in order, and each edit item's click goes through EditItemClick. PreparePopup
 * runs before each popup and enables the items from the state of the target field. Clicks become
 * edit actions on that field, while the symbol item opens a picker whose chosen text comes back
 * through InsertText. Extra items that subclasses add sit after the fixed ones and are removed
 * from the end.
 */
#include "uikit/editmenu/editpopupmenu.h"

#include "uikit/editmenu/editicons.h"
#include "uikit/editmenu/edittarget.h"
#include "uikit/editmenu/symboldialog.h"
#include "uikit/ownermenus/bannermenulook.h"
#include "uikit/ownermenus/menuitem.h"

namespace qn {
namespace {

void SetLook(TTextoxPopupMenu& menu)
{
    menu.SetOwnerDraw(false);
    TMenuFont* font = menu.Font();
    font->SetName(QStringLiteral("Tahoma"));
    font->SetHeight(-11);
    font->SetColor(clWindowText);
    menu.SetOptions(TOxm::oxmMultiLine);
    SetBannerMenuLook(menu, QStringLiteral("Text bearbeiten"));
    menu.Banner()->SetFont3D(TOxm::ox3Normal);
    menu.SetFont3D(TOxm::ox3Normal);
}

} // namespace

TTextoxPopupMenu::TTextoxPopupMenu(QWidget* parent) : ToxPopupMenu(parent)
{
    SetLook(*this);
    m_cut = AddEditItem(QStringLiteral("Ausschneiden"), CutTextIcon());
    m_copy = AddEditItem(QStringLiteral("Kopieren"), CopyTextIcon());
    m_paste = AddEditItem(QStringLiteral("Einfügen"), PasteTextIcon());
    // The separator comes from the base AddItem, so it has no click handler, but it still counts
    // among the FixedItemCount items.
    m_separator = ToxPopupMenu::AddItem(QStringLiteral("-"));
    m_selectAll = AddEditItem(QStringLiteral("Alles markieren"), {});
    m_symbol = AddEditItem(QStringLiteral("Symbol einfügen"), {});
}

ToxMenuItem* TTextoxPopupMenu::AddEditItem(const QString& caption, const QIcon& picture)
{
    ToxMenuItem* item = ToxPopupMenu::AddItem(caption);
    item->setIcon(picture);
    item->OnClick = [this](ToxMenuItem& clicked) { EditItemClick(clicked); };
    return item;
}

void TTextoxPopupMenu::ClearExtraItems()
{
    // Removing from the end keeps the first FixedItemCount actions; with two extras present, the
    // loop runs twice.
    while (actions().size() > FixedItemCount) {
        QAction* last = actions().last();
        removeAction(last);
        delete last;
    }
}

ToxMenuItem* TTextoxPopupMenu::AddItem(const QString& caption, int tag, const QIcon& picture,
                                       std::function<void(ToxMenuItem&)> onClick)
{
    ToxMenuItem* item = ToxPopupMenu::AddItem(caption);
    item->SetTag(tag);
    item->setIcon(picture);
    item->OnClick = std::move(onClick);
    return item;
}

void TTextoxPopupMenu::ShowEditItems(bool visible)
{
    for (ToxMenuItem* item : {m_cut, m_copy, m_paste, m_separator, m_selectAll})
        item->setVisible(visible);
}

void TTextoxPopupMenu::SetBannerCaption(const QString& text)
{
    Banner()->SetCaption(text);
}

void TTextoxPopupMenu::PreparePopup()
{
    ToxPopupMenu::PreparePopup();
    QWidget* target = PopupComponent();
    if (!target)
        return;
    // Example: a read-only line edit with a selection gets copy and select all enabled and cut,
    // paste and symbol disabled. A password field never allows cut or copy, even with a selection.
    const bool readOnly = IsReadOnlyTarget(target);
    const bool selection = HasSelectedText(target);
    const bool secret = IsPasswordField(target);
    m_symbol->setEnabled(!readOnly);
    m_cut->setEnabled(!readOnly && selection && !secret);
    m_copy->setEnabled(selection && !secret);
    m_paste->setEnabled(!readOnly);
    m_selectAll->setEnabled(true);
    if (!target->hasFocus())
        target->setFocus(Qt::PopupFocusReason);
}

void TTextoxPopupMenu::EditItemClick(ToxMenuItem& item)
{
    QWidget* target = PopupComponent();
    if (!target)
        return;
    if (&item == m_symbol)
        ShowSymbolDialog();
    else if (&item == m_cut)
        RunEditAction(target, TEditAction::Cut);
    else if (&item == m_copy)
        RunEditAction(target, TEditAction::Copy);
    else if (&item == m_paste)
        RunEditAction(target, TEditAction::Paste);
    else if (&item == m_selectAll)
        RunEditAction(target, TEditAction::SelectAll);
}

void TTextoxPopupMenu::ShowSymbolDialog()
{
    // The dialog has no parent and deletes itself when closed. Its callback holds a guarded
    // pointer to the menu and does nothing if the menu is gone by the time a symbol is chosen.
    auto* dialog = new TSymbolDlg(nullptr, m_settingsFolder);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    QPointer<TTextoxPopupMenu> menu(this);
    dialog->OnInsert = [menu](const QString& text) {
        if (menu)
            menu->InsertText(text);
    };
    m_symbolDialog = dialog;
    // open() returns at once; insertion happens later, through OnInsert.
    dialog->open();
}

void TTextoxPopupMenu::InsertText(const QString& text)
{
    if (QWidget* target = PopupComponent())
        InsertIntoField(target, text);
}

} // namespace qn
