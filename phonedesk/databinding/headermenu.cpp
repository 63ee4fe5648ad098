/*
 * Builds the grid header's column menu anew each time it pops up, reading the bound view's header
 * for each column's caption and hidden state. Each check item toggles its column through
 * ToggleColumn, which hides or shows the section, has the view remeasure its rows and then tells
 * the owner. onAddHeaderPopupItem may disable or hide each item as it is added.
 */
#include "phonedesk/databinding/headermenu.h"

#include "phonedesk/databinding/datasetrowsview.h"
#include "uikit/ownermenus/bannermenulook.h"
#include "uikit/ownermenus/menuitem.h"

#include <QHeaderView>

namespace qn {

THeaderPopupMenu::THeaderPopupMenu(TDataSetRowsView& view) : ToxPopupMenu(&view), m_view(view)
{
    TMenuFont* font = Font();
    font->SetName(QStringLiteral("Tahoma"));
    font->SetSize(9);
    font->SetColor(clWindowText);
    SetBannerMenuLook(*this, QStringLiteral("Spalten"));
}

void THeaderPopupMenu::PreparePopup()
{
    ToxPopupMenu::PreparePopup();
    // Items from the last popup are dropped, so the checks reflect the header as it is now.
    clear();
    QHeaderView* header = m_view.Header();
    if (header == nullptr)
        return;
    QList<ToxMenuItem*> shown;
    const bool indexOrder = (VTOptions & kIndexOrder) != 0;
    for (int place = 0; place < header->count(); ++place) {
        // place is the visual position; the item always carries the logical column, so toggling
        // acts on the right section even after columns were moved.
        const int column = indexOrder ? place : header->logicalIndex(place);
        ToxMenuItem* item = AddItem(header->model()->headerData(column, Qt::Horizontal).toString());
        item->setCheckable(true);
        item->setChecked(!header->isSectionHidden(column));
        connect(item, &QAction::triggered, this, [this, column] { ToggleColumn(column); });
        THeaderItemKind kind = THeaderItemKind::Normal;
        if (onAddHeaderPopupItem)
            onAddHeaderPopupItem(m_view, column, kind);
        item->setEnabled(kind != THeaderItemKind::Disabled);
        item->setVisible(kind != THeaderItemKind::Hidden);
        if (item->isChecked())
            shown << item;
    }
    // With a single column left visible, its item is disabled, so the menu cannot hide every
    // column.
    if (shown.size() == 1)
        shown.first()->setEnabled(false);
    // Manual save and restore are offered only when a layout file is set and it is not saved
    // automatically.
    if (!m_view.AutoSaveLayout && !m_view.LayoutFile.isEmpty()) {
        AddItem(QStringLiteral("-"));
        connect(AddItem(QStringLiteral("Sichern")), &QAction::triggered, this, [this] { m_view.SaveColumnLayout(); });
        connect(AddItem(QStringLiteral("Wiederherstellen")), &QAction::triggered, this,
                [this] { m_view.LoadColumnLayout(); });
    }
}

void THeaderPopupMenu::ToggleColumn(int column)
{
    QHeaderView* header = m_view.Header();
    // Guards against a column count that changed after the menu was built.
    if (header == nullptr || column >= header->count())
        return;
    // visible is the new state: true when the section was hidden and is now being shown.
    const bool visible = header->isSectionHidden(column);
    header->setSectionHidden(column, !visible);
    // The header's last shown column takes the rest of the width; heights follow the widths.
    m_view.Remeasure();
    if (onColumnChange)
        onColumnChange(column, visible);
}

} // namespace qn
