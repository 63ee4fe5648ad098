/*
 * Pushes appearance values down the owner-drawn item tree. FlowToItems and FlowIntoItem walk the
 * submenus depth first. For each item, CopyFromParent uses the kind and the item's Parent flags to
 * pick what it copies, taking values from the parent item's submenu settings or, for a top-level
 * item, from the menu data. An item is updated before its submenu is walked, so its children copy
 * the values it has just received.
 */
#include "uikit/ownermenus/settingsflow.h"

#include "uikit/ownermenus/menudata.h"
#include "uikit/ownermenus/menuitem.h"

#include <QMenu>

namespace qn {
namespace {

// All matches every part; any other kind matches only itself.
bool Covers(TFlowKind kind, TFlowKind part)
{
    return kind == TFlowKind::All || kind == part;
}

void CopyFromParent(ToxMenuData& data, ToxMenuItem& item, TFlowKind kind)
{
    // A null parent means a top-level item, whose values come from the menu data itself.
    const ToxMenuItem* parent = item.ParentItem();
    const TMenuFont* font = parent ? parent->SubMenuFont() : data.Font();
    const T3DEffect effect = parent ? parent->SubMenuFont3D() : data.Font3D();
    if (Covers(kind, TFlowKind::Font)) {
        if (item.ParentFont())
            item.CopyFont(*font);
        if (item.ParentSubMenuFont())
            item.CopySubMenuFont(*font);
    }
    if (Covers(kind, TFlowKind::Effect3D)) {
        if (item.ParentFont3D())
            item.CopyFont3D(effect);
        if (item.ParentSubMenuFont3D())
            item.CopySubMenuFont3D(effect);
    }
    if (Covers(kind, TFlowKind::Banner) && item.ParentSubMenuBanner())
        item.CopySubMenuBanner(parent ? *parent->SubMenuBanner() : *data.Banner());
    if (Covers(kind, TFlowKind::Background) && item.ParentSubMenuBackground())
        item.CopySubMenuBackground(parent ? *parent->SubMenuBackground() : *data.Background());
    if (Covers(kind, TFlowKind::Color) && item.ParentSubMenuColor())
        item.CopySubMenuColor(parent ? parent->SubMenuColor() : data.Color());
}

void FlowBelow(ToxMenuData& data, const QList<QAction*>& actions, TFlowKind kind)
{
    // Actions that are not owner-drawn items are skipped, and so are their submenus.
    for (QAction* action : actions)
        if (auto* item = qobject_cast<ToxMenuItem*>(action))
            FlowIntoItem(data, *item, kind);
}

} // namespace

void FlowIntoItem(ToxMenuData& data, ToxMenuItem& item, TFlowKind kind)
{
    CopyFromParent(data, item, kind);
    if (item.menu())
        FlowBelow(data, item.menu()->actions(), kind);
}

void FlowToItems(ToxMenuData& data, ToxMenuItem* from, TFlowKind kind)
{
    // The given item is not updated itself; only the items below it are.
    if (from) {
        if (from->menu())
            FlowBelow(data, from->menu()->actions(), kind);
    } else if (data.Menu()) {
        FlowBelow(data, data.Menu()->actions(), kind);
    }
}

} // namespace qn
