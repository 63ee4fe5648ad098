#pragma once

#include "uikit/colors.h"
#include "uikit/ownermenus/banner.h"
#include "uikit/ownermenus/menuback.h"
#include "uikit/ownermenus/menufont.h"
#include "uikit/menudraw/menutypes.h"
#include "uikit/ownermenus/settingsflow.h"

#include <QAction>
#include <QKeySequence>
#include <QPointer>

#include <functional>

class QPainter;

namespace qn {

class ToxMenuData;

// A menu item with its own font and 3D effect and the values for the submenu it opens.
// Each value follows its parent (the parent item's submenu value, or the menu's) while its
// Parent flag is set; setting a value directly clears the flag and passes the value on to
// the items below. A caption may hold "||" line breaks (read and written through Lines).
class ToxMenuItem : public QAction {
    Q_OBJECT
    Q_PROPERTY(uint SubMenuColor READ SubMenuColor WRITE SetSubMenuColor)
    Q_PROPERTY(qn::TMenuFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(qn::TOxm::T3DEffect Font3D READ Font3D WRITE SetFont3D)
    Q_PROPERTY(qn::TMenuFont* SubMenuFont READ SubMenuFont WRITE SetSubMenuFont)
    Q_PROPERTY(qn::TOxm::T3DEffect SubMenuFont3D READ SubMenuFont3D WRITE SetSubMenuFont3D)
    Q_PROPERTY(qn::ToxMenuBack* SubMenuBackground READ SubMenuBackground WRITE SetSubMenuBackground)
    Q_PROPERTY(qn::ToxBanner* SubMenuBanner READ SubMenuBanner WRITE SetSubMenuBanner)
    Q_PROPERTY(bool ParentSubMenuColor READ ParentSubMenuColor WRITE SetParentSubMenuColor)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ParentFont3D READ ParentFont3D WRITE SetParentFont3D)
    Q_PROPERTY(bool ParentSubMenuFont READ ParentSubMenuFont WRITE SetParentSubMenuFont)
    Q_PROPERTY(bool ParentSubMenuFont3D READ ParentSubMenuFont3D WRITE SetParentSubMenuFont3D)
    Q_PROPERTY(bool ParentSubMenuBackground READ ParentSubMenuBackground WRITE SetParentSubMenuBackground)
    Q_PROPERTY(bool ParentSubMenuBanner READ ParentSubMenuBanner WRITE SetParentSubMenuBanner)
    Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(bool Default READ Default WRITE SetDefault)
    Q_PROPERTY(bool RadioItem READ RadioItem WRITE SetRadioItem)
    Q_PROPERTY(QKeySequence ShortCut READ ShortCut WRITE SetShortCut)

public:
    explicit ToxMenuItem(const QString& caption = {}, QObject* parent = nullptr);

    // The item whose submenu holds this one (none at the top level), and the menu's
    // settings; both are set when the item is put into an owner-drawn menu.
    ToxMenuItem* ParentItem() const { return m_parentItem; }
    ToxMenuData* Data() const { return m_data; }
    void Attach(ToxMenuData* data, ToxMenuItem* parentItem);

    // Appends a sub-item, making the submenu on first use.
    ToxMenuItem* AddItem(const QString& caption);

    uint SubMenuColor() const { return m_subMenuColor; }
    TMenuFont* Font() const { return m_font; }
    T3DEffect Font3D() const { return m_font3D; }
    TMenuFont* SubMenuFont() const { return m_subMenuFont; }
    T3DEffect SubMenuFont3D() const { return m_subMenuFont3D; }
    ToxMenuBack* SubMenuBackground() const { return m_subMenuBackground; }
    ToxBanner* SubMenuBanner() const { return m_subMenuBanner; }
    bool ParentSubMenuColor() const { return m_parentSubMenuColor; }
    bool ParentFont() const { return m_parentFont; }
    bool ParentFont3D() const { return m_parentFont3D; }
    bool ParentSubMenuFont() const { return m_parentSubMenuFont; }
    bool ParentSubMenuFont3D() const { return m_parentSubMenuFont3D; }
    bool ParentSubMenuBackground() const { return m_parentSubMenuBackground; }
    bool ParentSubMenuBanner() const { return m_parentSubMenuBanner; }

    // Direct sets: clear the Parent flag and pass the value on below.
    void SetSubMenuColor(uint color);
    void SetFont(TMenuFont* font);
    void SetFont3D(T3DEffect effect);
    void SetSubMenuFont(TMenuFont* font);
    void SetSubMenuFont3D(T3DEffect effect);
    void SetSubMenuBackground(ToxMenuBack* background);
    void SetSubMenuBanner(ToxBanner* banner);
    // Setting a flag takes the parent's value at once.
    void SetParentSubMenuColor(bool parent);
    void SetParentFont(bool parent);
    void SetParentFont3D(bool parent);
    void SetParentSubMenuFont(bool parent);
    void SetParentSubMenuFont3D(bool parent);
    void SetParentSubMenuBackground(bool parent);
    void SetParentSubMenuBanner(bool parent);

    // Copies made by the flow from the parent: the flags stay as they are.
    void CopyFont(const TMenuFont& font);
    void CopySubMenuFont(const TMenuFont& font);
    void CopyFont3D(T3DEffect effect) { m_font3D = effect; }
    void CopySubMenuFont3D(T3DEffect effect) { m_subMenuFont3D = effect; }
    void CopySubMenuBanner(const ToxBanner& banner);
    void CopySubMenuBackground(const ToxMenuBack& background);
    void CopySubMenuColor(TColor color) { m_subMenuColor = color; }

    QStringList Lines() const;
    void SetLines(const QStringList& lines);
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    bool Default() const { return m_default; }
    void SetDefault(bool isDefault);
    bool RadioItem() const { return m_radioItem; }
    void SetRadioItem(bool radio);
    // Drawn beside the caption; the owning window binds the key.
    QKeySequence ShortCut() const { return m_shortCut; }
    void SetShortCut(const QKeySequence& shortCut);

    // What a click runs; an exception it throws stays inside the menu.
    std::function<void(ToxMenuItem& item)> OnClick;

    // The item's own drawing and measuring, used when the menu's OwnerDraw is set.
    std::function<void(ToxMenuItem& item, QPainter& painter, const QRect& rect, bool selected)> OnDrawItem;
    std::function<void(ToxMenuItem& item, QPainter& painter, int& width, int& height)> OnMeasureItem;

private:
    void PassOn(TFlowKind kind);
    void Refresh() const;
    void ReadFromParent(TFlowKind kind);

    QPointer<ToxMenuData> m_data;
    QPointer<ToxMenuItem> m_parentItem;
    TColor m_subMenuColor = clMenu;
    TMenuFont* m_font;
    T3DEffect m_font3D = TOxm::ox3Normal;
    TMenuFont* m_subMenuFont;
    T3DEffect m_subMenuFont3D = TOxm::ox3Normal;
    ToxMenuBack* m_subMenuBackground;
    ToxBanner* m_subMenuBanner;
    bool m_parentSubMenuColor = true;
    bool m_parentFont = true;
    bool m_parentFont3D = true;
    bool m_parentSubMenuFont = true;
    bool m_parentSubMenuFont3D = true;
    bool m_parentSubMenuBackground = true;
    bool m_parentSubMenuBanner = true;
    int m_tag = 0;
    int m_imageIndex = -1;
    bool m_default = false;
    bool m_radioItem = false;
    QKeySequence m_shortCut;
};

} // namespace qn
