#pragma once

#include "uikit/ownermenus/popupmenu.h"

#include <functional>

namespace qn {

class TDataSetRowsView;

// What the owner makes of a column's item while the header menu is built.
enum class THeaderItemKind { Normal = 0, Disabled = 1, Hidden = 2 };

// The grid header's menu, rebuilt on every popup: a check item per column that shows or hides
// it, the last one shown staying enabled no more; with a layout file that is saved only on
// request, "Sichern" and "Wiederherstellen" of the header layout. Tahoma 9 points on the
// banner menus' look, with the banner "Spalten".
class THeaderPopupMenu : public ToxPopupMenu {
    Q_OBJECT
public:
    // VTOptions bit: list the columns in their index order instead of their header order.
    static constexpr int kIndexOrder = 1;

    explicit THeaderPopupMenu(TDataSetRowsView& view);

    int VTOptions = 0;
    // Asked for every column's item as it is added; the owner may disable or hide it.
    std::function<void(TDataSetRowsView& view, int column, THeaderItemKind& kind)> onAddHeaderPopupItem;
    // A column was shown (true) or hidden by its item.
    std::function<void(int column, bool visible)> onColumnChange;

protected:
    void PreparePopup() override;

private:
    void ToggleColumn(int column);

    TDataSetRowsView& m_view;
};

} // namespace qn
