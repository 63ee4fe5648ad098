#pragma once

#include "uikit/editmenu/symboldialog.h"
#include "uikit/ownermenus/popupmenu.h"

#include <QIcon>
#include <QPointer>

#include <functional>

namespace qn {

// The owner-drawn German edit menu for the text field it pops up over: "Ausschneiden",
// "Kopieren", "Einfügen", a separator, "Alles markieren" and "Symbol einfügen", under the
// banner "Text bearbeiten". The context menus of the programs derive from it: they override
// PreparePopup (calling this one first), clear their extra items, hide what they do not need
// and add their own items, which live until the next popup.
class TTextoxPopupMenu : public ToxPopupMenu {
    Q_OBJECT

public:
    // The items made by the constructor; everything after them is an extra item.
    static constexpr int FixedItemCount = 6;

    explicit TTextoxPopupMenu(QWidget* parent = nullptr);

    ToxMenuItem* CutItem() const { return m_cut; }
    ToxMenuItem* CopyItem() const { return m_copy; }
    ToxMenuItem* PasteItem() const { return m_paste; }
    ToxMenuItem* SelectAllItem() const { return m_selectAll; }
    ToxMenuItem* SymbolItem() const { return m_symbol; }

    // Deletes the items after the fixed ones, from the last.
    void ClearExtraItems();
    // Appends an item; the handler runs on its click.
    ToxMenuItem* AddItem(const QString& caption, int tag, const QIcon& picture,
                         std::function<void(ToxMenuItem&)> onClick);
    using ToxPopupMenu::AddItem;

    // Shows or hides the five edit items (the symbol item is separate).
    virtual void ShowEditItems(bool visible);
    virtual void SetBannerCaption(const QString& text);
    // Opens the symbol picker for the field; the chosen symbol goes in through InsertText.
    virtual void ShowSymbolDialog();
    // Puts the text into the field at its cursor; the clipboard stays as it was.
    virtual void InsertText(const QString& text);
    virtual void EditItemClick(ToxMenuItem& item);

    // The picker while it is open (tests choose in it).
    TSymbolDlg* SymbolDialog() const { return m_symbolDialog; }
    // Where the picker reads its settings (empty: the user's settings folder).
    void SetSettingsFolder(const QString& folder) { m_settingsFolder = folder; }

protected:
    // Enables the items for the field the menu pops up over, and focuses it.
    void PreparePopup() override;

private:
    ToxMenuItem* AddEditItem(const QString& caption, const QIcon& picture);

    ToxMenuItem* m_cut;
    ToxMenuItem* m_copy;
    ToxMenuItem* m_paste;
    ToxMenuItem* m_separator;
    ToxMenuItem* m_selectAll;
    ToxMenuItem* m_symbol;
    QPointer<TSymbolDlg> m_symbolDialog;
    QString m_settingsFolder;
};

} // namespace qn
