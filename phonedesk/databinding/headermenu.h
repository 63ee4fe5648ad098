#pragma once

#include "uikit/ownermenus/popupmenu.h"

#include <functional>

namespace qn {

class TDataSetRowsView;

// The grid header's menu, rebuilt on every popup: a check item per column (in header order)
// that shows or hides it, the last one shown staying enabled no more; with a layout file that
// is saved only on request, "Sichern" and "Wiederherstellen" of the header layout.
class THeaderPopupMenu : public ToxPopupMenu {
    Q_OBJECT
public:
    explicit THeaderPopupMenu(TDataSetRowsView& view);

    // A column was shown (true) or hidden by its item.
    std::function<void(int column, bool visible)> onColumnChange;

protected:
    void PreparePopup() override;

private:
    void ToggleColumn(int column);

    TDataSetRowsView& m_view;
};

} // namespace qn
