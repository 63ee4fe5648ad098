/*
 * Stores a menu's shared settings. Most setters end in MarkChanged, which bumps Generation and
 * emits Refresh. Color, Font3D and changes to the three owned objects are first flowed to the
 * top-level items. The object setters copy values into the owned objects, so flowing and marking
 * happen through those objects' Changed signals. SetSelectionStyle only emits Refresh, and
 * SetOwnerDraw emits nothing.
 */
#include "uikit/ownermenus/menudata.h"

#include "uikit/ownermenus/settingsflow.h"

namespace qn {

// The object has no QObject parent. The owned font, banner and background are its children.
ToxMenuData::ToxMenuData(QWidget* menu)
    : QObject(nullptr), m_menu(menu), m_font(new TMenuFont(this)), m_banner(new ToxBanner(this)),
      m_background(new ToxMenuBack(this))
{
    connect(m_font, &TMenuFont::Changed, this, [this] {
        // A null origin item means the flow starts at the menu itself.
        FlowToItems(*this, nullptr, TFlowKind::Font);
        MarkChanged();
    });
    connect(m_banner, &ToxBanner::Changed, this, [this] {
        FlowToItems(*this, nullptr, TFlowKind::Banner);
        MarkChanged();
    });
    connect(m_background, &ToxMenuBack::Changed, this, [this] {
        FlowToItems(*this, nullptr, TFlowKind::Background);
        MarkChanged();
    });
}

void ToxMenuData::MarkChanged()
{
    // The generation starts at 1 and only grows, so comparing it to a saved value detects stale
    // renders.
    ++m_generation;
    Q_EMIT Refresh();
}

void ToxMenuData::SetFont(const TMenuFont* font)
{
    if (font)
        m_font->Assign(*font);
}

void ToxMenuData::SetStyle(ToxmStyle style)
{
    m_style = style;
    MarkChanged();
}

void ToxMenuData::SetOptions(ToxmOptions options)
{
    m_options = options;
    MarkChanged();
}

void ToxMenuData::SetColor(TColor color)
{
    m_color = color;
    FlowToItems(*this, nullptr, TFlowKind::Color);
    MarkChanged();
}

void ToxMenuData::SetBanner(const ToxBanner* banner)
{
    if (banner)
        m_banner->Assign(*banner);
}

void ToxMenuData::SetCaption(const QString& caption)
{
    m_caption = caption;
    MarkChanged();
}

void ToxMenuData::SetFont3D(T3DEffect effect)
{
    m_font3D = effect;
    FlowToItems(*this, nullptr, TFlowKind::Effect3D);
    MarkChanged();
}

void ToxMenuData::SetBackground(const ToxMenuBack* background)
{
    if (background)
        m_background->Assign(*background);
}

void ToxMenuData::SetSelectionStyle(ToxmSelectionStyle style)
{
    m_selectionStyle = style;
    // Selection style leaves the rendered banner and background valid, so the generation is not
    // bumped.
    Q_EMIT Refresh();
}

void ToxMenuData::SetOwnerDraw(bool ownerDraw)
{
    // This is stored silently, with no Refresh and no generation bump.
    m_ownerDraw = ownerDraw;
}

void ToxMenuData::SetImages(const TImageList* images)
{
    m_images = images;
    MarkChanged();
}

} // namespace qn
