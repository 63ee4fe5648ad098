/*
 * Defines a menu action that owns its own font plus the font, background and banner its submenu
 * uses. For each of these there is a Parent flag. A direct set clears the flag. Values flowing
 * down from the menu data arrive through the Copy methods with signals blocked, so the flag stays
 * set. Attach links the item to a ToxMenuData and pulls every value. PassOn pushes this item's
 * submenu values to its descendants, and every change ends in the data's MarkChanged.
 */
#include "uikit/ownermenus/menuitem.h"

#include "uikit/menus/captionlines.h"
#include "uikit/ownermenus/menudata.h"
#include "uikit/ownermenus/menuguard.h"
#include "uikit/ownermenus/ownerdrawnmenu.h"

namespace qn {

ToxMenuItem::ToxMenuItem(const QString& caption, QObject* parent)
    : QAction(caption, parent), m_font(new TMenuFont(this)), m_subMenuFont(new TMenuFont(this)),
      m_subMenuBackground(new ToxMenuBack(this)), m_subMenuBanner(new ToxBanner(this))
{
    // "-" is a separator, also where the platform draws the menu (a separator with a text
    // would be a section there).
    if (caption == u"-") {
        setSeparator(true);
        setText(QString());
    }
    // A click with no handler does nothing. An exception thrown by a handler stops at
    // RunMenuHandler.
    connect(this, &QAction::triggered, this, [this] {
        if (OnClick)
            RunMenuHandler([this] { OnClick(*this); });
    });
    // A change inside the item's own objects counts as a direct set.
    connect(m_font, &TMenuFont::Changed, this, [this] {
        // Any edit of the item's own font clears the flag, including an edit made directly on the
        // object Font returns. The item then keeps its value against later flows.
        m_parentFont = false;
        Refresh();
    });
    connect(m_subMenuFont, &TMenuFont::Changed, this, [this] {
        m_parentSubMenuFont = false;
        // Submenu changes flow on to the items below, with this item as the origin.
        PassOn(TFlowKind::Font);
    });
    connect(m_subMenuBackground, &ToxMenuBack::Changed, this, [this] {
        m_parentSubMenuBackground = false;
        PassOn(TFlowKind::Background);
    });
    connect(m_subMenuBanner, &ToxBanner::Changed, this, [this] {
        m_parentSubMenuBanner = false;
        PassOn(TFlowKind::Banner);
    });
}

void ToxMenuItem::Attach(ToxMenuData* data, ToxMenuItem* parentItem)
{
    m_data = data;
    m_parentItem = parentItem;
    // With null data only the pointers change and nothing flows.
    if (data)
        FlowIntoItem(*data, *this, TFlowKind::All);
}

ToxMenuItem* ToxMenuItem::AddItem(const QString& caption)
{
    // The submenu is created on the first child and shares this item's data, which may still be
    // null. The new child is not attached here, so its own Refresh and PassOn do nothing until
    // Attach is called.
    if (!menu()) {
        auto* submenu = new TOwnerDrawnMenu(m_data, this, qobject_cast<QWidget*>(parent()));
        setMenu(submenu);
    }
    auto* item = new ToxMenuItem(caption, menu());
    menu()->addAction(item);
    return item;
}

void ToxMenuItem::PassOn(TFlowKind kind)
{
    // Without data nothing flows, and Refresh is a no-op as well.
    if (m_data)
        FlowToItems(*m_data, this, kind);
    Refresh();
}

void ToxMenuItem::Refresh() const
{
    if (m_data)
        m_data->MarkChanged();
}

void ToxMenuItem::ReadFromParent(TFlowKind kind)
{
    if (m_data)
        FlowIntoItem(*m_data, *this, kind);
    Refresh();
}

void ToxMenuItem::SetSubMenuColor(uint color)
{
    m_subMenuColor = color;
    m_parentSubMenuColor = false;
    PassOn(TFlowKind::Color);
}

void ToxMenuItem::SetFont(TMenuFont* font)
{
    if (!font)
        return;
    m_font->Assign(*font);
    // When the values are equal, Assign emits nothing. This line still marks the font as directly
    // set.
    m_parentFont = false;
}

void ToxMenuItem::SetFont3D(T3DEffect effect)
{
    m_font3D = effect;
    m_parentFont3D = false;
    Refresh();
}

void ToxMenuItem::SetSubMenuFont(TMenuFont* font)
{
    if (!font)
        return;
    m_subMenuFont->Assign(*font);
    m_parentSubMenuFont = false;
}

void ToxMenuItem::SetSubMenuFont3D(T3DEffect effect)
{
    m_subMenuFont3D = effect;
    m_parentSubMenuFont3D = false;
    PassOn(TFlowKind::Effect3D);
}

void ToxMenuItem::SetSubMenuBackground(ToxMenuBack* background)
{
    if (!background)
        return;
    // ToxMenuBack::Assign always emits, so its Changed handler clears the flag and passes the
    // background on. SetSubMenuBanner relies on ToxBanner::Assign in the same way.
    m_subMenuBackground->Assign(*background);
}

void ToxMenuItem::SetSubMenuBanner(ToxBanner* banner)
{
    if (!banner)
        return;
    m_subMenuBanner->Assign(*banner);
}

void ToxMenuItem::SetParentSubMenuColor(bool parent)
{
    m_parentSubMenuColor = parent;
    // Setting the flag to false keeps the current value. Setting it to true pulls the parent's
    // value straight away.
    if (parent)
        ReadFromParent(TFlowKind::Color);
}

void ToxMenuItem::SetParentFont(bool parent)
{
    m_parentFont = parent;
    if (parent)
        ReadFromParent(TFlowKind::Font);
}

void ToxMenuItem::SetParentFont3D(bool parent)
{
    m_parentFont3D = parent;
    if (parent)
        ReadFromParent(TFlowKind::Effect3D);
}

void ToxMenuItem::SetParentSubMenuFont(bool parent)
{
    m_parentSubMenuFont = parent;
    if (parent)
        ReadFromParent(TFlowKind::Font);
}

void ToxMenuItem::SetParentSubMenuFont3D(bool parent)
{
    m_parentSubMenuFont3D = parent;
    if (parent)
        ReadFromParent(TFlowKind::Effect3D);
}

void ToxMenuItem::SetParentSubMenuBackground(bool parent)
{
    m_parentSubMenuBackground = parent;
    if (parent)
        ReadFromParent(TFlowKind::Background);
}

void ToxMenuItem::SetParentSubMenuBanner(bool parent)
{
    m_parentSubMenuBanner = parent;
    if (parent)
        ReadFromParent(TFlowKind::Banner);
}

void ToxMenuItem::CopyFont(const TMenuFont& font)
{
    // Without the blocker, the Changed handler would clear m_parentFont and treat an inherited
    // value as a direct set. The other Copy methods block their objects for the same reason.
    const QSignalBlocker quiet(m_font);
    m_font->Assign(font);
}

void ToxMenuItem::CopySubMenuFont(const TMenuFont& font)
{
    const QSignalBlocker quiet(m_subMenuFont);
    m_subMenuFont->Assign(font);
}

void ToxMenuItem::CopySubMenuBanner(const ToxBanner& banner)
{
    const QSignalBlocker quiet(m_subMenuBanner);
    m_subMenuBanner->Assign(banner);
}

void ToxMenuItem::CopySubMenuBackground(const ToxMenuBack& background)
{
    const QSignalBlocker quiet(m_subMenuBackground);
    m_subMenuBackground->Assign(background);
}

QStringList ToxMenuItem::Lines() const
{
    // Lines splits the caption with CaptionLines, and SetLines joins lines back into it with
    // LinesToCaption.
    return CaptionLines(text());
}

void ToxMenuItem::SetLines(const QStringList& lines)
{
    setText(LinesToCaption(lines));
}

void ToxMenuItem::SetImageIndex(int index)
{
    // This and the setters below only redraw. Nothing flows to other items.
    m_imageIndex = index;
    Refresh();
}

void ToxMenuItem::SetDefault(bool isDefault)
{
    m_default = isDefault;
    Refresh();
}

void ToxMenuItem::SetRadioItem(bool radio)
{
    m_radioItem = radio;
    Refresh();
}

void ToxMenuItem::SetShortCut(const QKeySequence& shortCut)
{
    m_shortCut = shortCut;
    Refresh();
}

} // namespace qn
