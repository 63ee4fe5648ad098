/*
 * Forwards every published menu setting, getters and setters alike, to a ToxMenuData held by
 * reference. A menu class can inherit these functions and name them in its property declarations,
 * while the values live in the settings object. The settings object must outlive this one.
 */
#pragma once

#include "uikit/ownermenus/menudata.h"

namespace qn {

// The published settings of an owner-drawn menu (popup or bar), read and written through to
// its settings object; the menus name these functions in their Q_PROPERTY lines.
class TMenuSettingsAccess {
public:
    // Only binds the reference and reads nothing. ToxPopupMenu relies on this, because it passes
    // its settings member before that member is constructed.
    explicit TMenuSettingsAccess(ToxMenuData& settings) : m_access(settings) {}

    bool OwnerDraw() const { return m_access.OwnerDraw(); }
    TMenuFont* Font() const { return m_access.Font(); }
    ToxmStyle Style() const { return m_access.Style(); }
    ToxmOptions Options() const { return m_access.Options(); }
    uint Color() const { return m_access.Color(); }
    ToxBanner* Banner() const { return m_access.Banner(); }
    QString Caption() const { return m_access.Caption(); }
    T3DEffect Font3D() const { return m_access.Font3D(); }
    ToxMenuBack* Background() const { return m_access.Background(); }
    ToxmSelectionStyle SelectionStyle() const { return m_access.SelectionStyle(); }
    void SetOwnerDraw(bool ownerDraw) { m_access.SetOwnerDraw(ownerDraw); }
    void SetFont(TMenuFont* font) { m_access.SetFont(font); }
    void SetStyle(ToxmStyle style) { m_access.SetStyle(style); }
    void SetOptions(ToxmOptions options) { m_access.SetOptions(options); }
    void SetColor(uint color) { m_access.SetColor(color); }
    void SetBanner(ToxBanner* banner) { m_access.SetBanner(banner); }
    void SetCaption(const QString& caption) { m_access.SetCaption(caption); }
    void SetFont3D(T3DEffect effect) { m_access.SetFont3D(effect); }
    void SetBackground(ToxMenuBack* background) { m_access.SetBackground(background); }
    void SetSelectionStyle(ToxmSelectionStyle style) { m_access.SetSelectionStyle(style); }
    // This setter has no matching getter, so ToxPopupMenu publishes no Images property.
    void SetImages(const TImageList* images) { m_access.SetImages(images); }

private:
    // Not owned; every call goes straight through, and nothing is cached here.
    ToxMenuData& m_access;
};

} // namespace qn
