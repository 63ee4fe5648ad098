/*
 * Builds the popup menu on its own settings object and runs its preparation once per showing.
 * Popup prepares the menu and sets m_prepared; the aboutToShow handler then only clears the flag.
 * A direct call to QMenu::popup finds the flag clear and prepares there.
 */
#include "uikit/ownermenus/popupmenu.h"

#include "uikit/ownermenus/menuguard.h"
#include "uikit/ownermenus/menuitem.h"

namespace qn {

// The base class gets null settings because m_settings is constructed after it; the body attaches
// them with SetData.
ToxPopupMenu::ToxPopupMenu(QWidget* parent) : TOwnerDrawnMenu(nullptr, nullptr, parent), TMenuSettingsAccess(m_settings), m_settings(this)
{
    SetData(&m_settings);
    connect(this, &QMenu::aboutToShow, this, [this] {
        if (m_prepared)
            m_prepared = false;
        else
            Prepare();
    });
}

ToxPopupMenu::~ToxPopupMenu()
{
    // The items go before the settings they point to.
    clear();
}

ToxMenuItem* ToxPopupMenu::AddItem(const QString& caption)
{
    auto* item = new ToxMenuItem(caption, this);
    addAction(item);
    return item;
}

void ToxPopupMenu::PreparePopup()
{
    if (OnPopup)
        OnPopup();
}

void ToxPopupMenu::Prepare()
{
    // RunMenuHandler wraps the call; the tests expect an exception from OnPopup not to leave
    // Popup.
    RunMenuHandler([this] { PreparePopup(); });
    m_settings.MarkChanged();
}

void ToxPopupMenu::Popup(const QPoint& at)
{
    Prepare();
    m_prepared = true;
    QPoint place = at;
    // Example: for a menu 200 wide at x = 400, Right places it at 200 and Center places it at 300.
    const int width = sizeHint().width();
    if (m_alignment == TAlignment::Right)
        place.rx() -= width;
    else if (m_alignment == TAlignment::Center)
        place.rx() -= width / 2;
    popup(place);
}

} // namespace qn
