#pragma once

#include "uikit/editmenu/editpopupmenu.h"

#include <functional>

namespace qn {

// The tray icon's owner-drawn menu under the banner "TAPI", rebuilt on every popup.
class TTrayMenu : public TTextoxPopupMenu {
    Q_OBJECT
public:
    enum TTag : int { kSetup = 1, kQuit = 2, kOpen = 3, kShortcut = 4 };

    explicit TTrayMenu(QWidget* parent = nullptr);

    // Runs before every item's action.
    std::function<void()> beforeItem;
    std::function<void()> onOpen;
    std::function<void()> onSetup;
    std::function<void()> onShortcut;
    std::function<void()> onQuit;

    void PreparePopup() override;
    void TrayItemClick(int tag);
};

} // namespace qn
