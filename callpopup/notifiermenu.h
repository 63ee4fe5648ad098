#pragma once

#include "uikit/editmenu/editpopupmenu.h"

#include <functional>

namespace qn {

// Tags of the notifier's menu items.
enum class TNotifierMenuTag : int { AskHideTime = 1 };

inline const QString kNotifierMenuBanner = QStringLiteral("Aus!");
inline const QString kAskHideTimeCaption = QStringLiteral("</b>Fenster bei<br><b>Anwesenheit</b><br>ausblenden<b>");

// The notifier's context menu: the owner-drawn edit menu with its edit and symbol items
// hidden, the banner "Aus!" and, made anew for every popup, the item that asks for the hide
// time. A chosen item reports its tag.
class TTAPIPopupMenu : public TTextoxPopupMenu {
    Q_OBJECT
public:
    explicit TTAPIPopupMenu(std::function<void(TNotifierMenuTag tag)> chosen, QWidget* parent = nullptr);

protected:
    void PreparePopup() override;

private:
    std::function<void(TNotifierMenuTag)> m_chosen;
};

} // namespace qn
