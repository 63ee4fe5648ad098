#pragma once

#include "uikit/ownermenus/menudata.h"
#include "uikit/ownermenus/menusettingsaccess.h"
#include "uikit/ownermenus/ownerdrawnmenu.h"

#include <QPointer>

#include <functional>

namespace qn {

class TImageList;
class ToxMenuItem;

// The owner-drawn popup menu. Its published settings reach the look rules by these names
// (class "ToxPopupMenu"): Font, Style, Options, Color, Banner, Caption, Font3D, Background,
// SelectionStyle, OwnerDraw. The preparation (OnPopup, or an override of PreparePopup) runs
// exactly once per showing, however the menu is shown.
class ToxPopupMenu : public TOwnerDrawnMenu, public TMenuSettingsAccess {
    Q_OBJECT
    Q_CLASSINFO("LookClass", "ToxPopupMenu")
    Q_PROPERTY(bool OwnerDraw READ OwnerDraw WRITE SetOwnerDraw)
    Q_PROPERTY(qn::TMenuFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(qn::TOxm::ToxmStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(qn::TOxm::ToxmOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(uint Color READ Color WRITE SetColor)
    Q_PROPERTY(qn::ToxBanner* Banner READ Banner WRITE SetBanner)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(qn::TOxm::T3DEffect Font3D READ Font3D WRITE SetFont3D)
    Q_PROPERTY(qn::ToxMenuBack* Background READ Background WRITE SetBackground)
    Q_PROPERTY(qn::TOxm::ToxmSelectionStyle SelectionStyle READ SelectionStyle WRITE SetSelectionStyle)

public:
    enum class TAlignment { Left, Right, Center };

    explicit ToxPopupMenu(QWidget* parent = nullptr);
    ~ToxPopupMenu() override;

    ToxMenuData& MenuData() { return m_settings; }


    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment) { m_alignment = alignment; }

    // Appends an item to the top level.
    ToxMenuItem* AddItem(const QString& caption);

    // The control the menu was last shown for.
    QWidget* PopupComponent() const { return m_popupComponent; }
    void SetPopupComponent(QWidget* component) { m_popupComponent = component; }

    // Prepares the menu and shows it at the screen point, aligned by Alignment.
    void Popup(const QPoint& at);

    std::function<void()> OnPopup;

protected:
    // Runs OnPopup; menus with their own preparation override it.
    virtual void PreparePopup();

private:
    void Prepare();

    ToxMenuData m_settings;
    TAlignment m_alignment = TAlignment::Left;
    QPointer<QWidget> m_popupComponent;
    bool m_prepared = false;
};

} // namespace qn
