/*
 * Builds an owner-drawn menu bar whose settings object is shared by all its menus. A settings
 * Refresh repaints the bar.
 */
#include "uikit/ownermenus/menubar.h"

#include "uikit/ownermenus/menuitem.h"
#include "uikit/ownermenus/ownerdrawnmenu.h"

namespace qn {

ToxMenuBar::ToxMenuBar(QWidget* parent) : QMenuBar(parent), TMenuSettingsAccess(m_settings), m_settings(this)
{
    connect(&m_settings, &ToxMenuData::Refresh, this, qOverload<>(&QWidget::update));
}

ToxMenuBar::~ToxMenuBar()
{
    clear();
}

ToxMenuItem* ToxMenuBar::AddMenu(const QString& caption)
{
    auto* item = new ToxMenuItem(caption, this);
    auto* menu = new TOwnerDrawnMenu(&m_settings, item, this);
    // Menus made here get main-menu key handling.
    menu->SetMainMenuKeys(true);
    item->setMenu(menu);
    addAction(item);
    // A top-level item has no parent item and takes every setting from the bar's data.
    item->Attach(&m_settings, nullptr);
    return item;
}

} // namespace qn
