#pragma once

#include "uikit/ownermenus/menudata.h"
#include "uikit/ownermenus/menusettingsaccess.h"

#include <QMenuBar>

namespace qn {

class TImageList;
class ToxMenuItem;

// The owner-drawn main menu: a menu bar whose top-level items the platform draws and whose
// menus are owner-drawn with the bar's settings (look class "ToxMenu"). Typed letters in
// its menus look for accelerators first.
class ToxMenuBar : public QMenuBar, public TMenuSettingsAccess {
    Q_OBJECT
    Q_CLASSINFO("LookClass", "ToxMenu")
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
    explicit ToxMenuBar(QWidget* parent = nullptr);
    ~ToxMenuBar() override;

    ToxMenuData& MenuData() { return m_settings; }


    // Appends a top-level item with its (owner-drawn) menu.
    ToxMenuItem* AddMenu(const QString& caption);

private:
    ToxMenuData m_settings;
};

} // namespace qn
