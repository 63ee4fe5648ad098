#pragma once

#include "uikit/editmenu/editpopupmenu.h"

#include <functional>

namespace qn {

// The journal's menu under the banner "Schrift": a larger or a smaller font (sizes 8 to 12)
// and "Ansicht ändern.." (list or grid, after a restart).
class TJournalViewMenu : public TTextoxPopupMenu {
    Q_OBJECT

public:
    static constexpr int kSmallestFont = 8;
    static constexpr int kLargestFont = 12;
    enum TTag { kLarger = 1, kSmaller = 2, kSwitchView = 3 };

    explicit TJournalViewMenu(QWidget* parent = nullptr);

    // The font size the items start from, and what a click asks for.
    std::function<int()> currentFontSize;
    std::function<void(int size)> onFontSize;
    std::function<void()> onSwitchView;

protected:
    void PreparePopup() override;
};

} // namespace qn
