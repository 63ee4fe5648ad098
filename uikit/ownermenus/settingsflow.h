#pragma once

namespace qn {

class ToxMenuData;
class ToxMenuItem;

// What a change passes on to the items below.
enum class TFlowKind { All, Font, Effect3D, Banner, Background, Color };

// Every item below "from" (the menu's top level when null), depth first, whose Parent flag
// for the kind is set takes the value from its parent item's submenu value, or from the menu
// when its parent is not an owner-drawn item. Copies keep the Parent flags set.
void FlowToItems(ToxMenuData& data, ToxMenuItem* from, TFlowKind kind);

// The same for one item and everything below it.
void FlowIntoItem(ToxMenuData& data, ToxMenuItem& item, TFlowKind kind);

} // namespace qn
