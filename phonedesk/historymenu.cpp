/*
 * Wraps THistoryFile in an owner-drawn menu. PreparePopup reloads the entries on every popup and
 * adds one item per entry, tagged with its index, then the add item tagged kAddTag. ItemClicked
 * works on the list loaded by the last popup and writes the whole list back after an add or a
 * delete. currentRecord, onPick and playSound may each be unset; an unset one is skipped.
 */
#include "phonedesk/historymenu.h"

#include "uikit/ownermenus/menuitem.h"

#include <QGuiApplication>

namespace qn {

THistoryMenu::THistoryMenu(THistoryFile file, QWidget* parent) : TTextoxPopupMenu(parent), m_file(std::move(file))
{
    setObjectName(QStringLiteral("HistoryMenu"));
}

void THistoryMenu::PreparePopup()
{
    TTextoxPopupMenu::PreparePopup();
    ClearExtraItems();
    ShowEditItems(false);
    SymbolItem()->setVisible(false);
    SetBannerCaption(QStringLiteral("Historie"));
    Font()->SetSize(9);
    // The modifiers are read when the click happens, so holding Shift at that moment decides a
    // delete.
    const auto click = [this](ToxMenuItem& item) { ItemClicked(item.Tag(), QGuiApplication::keyboardModifiers()); };
    m_entries = m_file.Load();
    for (int i = 0; i < m_entries.size(); ++i)
        AddItem(m_entries[i], i, {}, click);
    // The separator only appears when there are entries; its tag 0 carries no handler.
    if (!m_entries.isEmpty())
        AddItem(QStringLiteral("-"), 0, {}, {});
    AddItem(QStringLiteral("Eintrag aus der oberen Liste dazu<br><FONT color=\"#808080\">Eintrag löschen:<br>"
                           "Shift-Taste beim Klick halten"),
            kAddTag, {}, click);
}

void THistoryMenu::ItemClicked(int tag, Qt::KeyboardModifiers modifiers)
{
    if (tag == kAddTag) {
        // Without a currentRecord callback, or with no record, the add item does nothing.
        const std::optional<TRecord> record = currentRecord ? currentRecord() : std::nullopt;
        if (!record)
            return;
        // The new entry goes to the top, newest first; an equal entry already in the list is not
        // removed.
        m_entries.prepend(HistoryEntry(record->name, record->number));
        // The sound plays only when the save worked. The list in memory keeps the change either
        // way until the next popup reloads the file.
        if (m_file.Save(m_entries) && playSound)
            playSound(2);
        return;
    }
    // Tags outside the list loaded by the last popup are ignored.
    if (tag < 0 || tag >= m_entries.size())
        return;
    // Only Shift on its own deletes; Shift together with another modifier is a plain pick.
    if (modifiers == Qt::ShiftModifier) {
        m_entries.removeAt(tag);
        if (m_file.Save(m_entries) && playSound)
            playSound(1);
        return;
    }
    if (onPick)
        onPick(HistoryEntryText(m_entries[tag]));
}

} // namespace qn
