#pragma once

#include "uikit/ownermenus/menudata.h"

#include <QMenuBar>

namespace qn {

class TImageList;
class ToxMenuItem;

// The owner-drawn main menu: a menu bar whose top-level items the platform draws and whose
// menus are owner-drawn with the bar's settings (look class "ToxMenu"). Typed letters in
// its menus look for accelerators first.
class ToxMenuBar : public QMenuBar {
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

    TMenuFont* Font() const { return m_settings.Font(); }
    ToxmStyle Style() const { return m_settings.Style(); }
    ToxmOptions Options() const { return m_settings.Options(); }
    uint Color() const { return m_settings.Color(); }
    ToxBanner* Banner() const { return m_settings.Banner(); }
    QString Caption() const { return m_settings.Caption(); }
    T3DEffect Font3D() const { return m_settings.Font3D(); }
    ToxMenuBack* Background() const { return m_settings.Background(); }
    ToxmSelectionStyle SelectionStyle() const { return m_settings.SelectionStyle(); }
    void SetFont(TMenuFont* font) { m_settings.SetFont(font); }
    void SetStyle(ToxmStyle style) { m_settings.SetStyle(style); }
    void SetOptions(ToxmOptions options) { m_settings.SetOptions(options); }
    void SetColor(uint color) { m_settings.SetColor(color); }
    void SetBanner(ToxBanner* banner) { m_settings.SetBanner(banner); }
    void SetCaption(const QString& caption) { m_settings.SetCaption(caption); }
    void SetFont3D(T3DEffect effect) { m_settings.SetFont3D(effect); }
    void SetBackground(ToxMenuBack* background) { m_settings.SetBackground(background); }
    void SetSelectionStyle(ToxmSelectionStyle style) { m_settings.SetSelectionStyle(style); }
    void SetImages(const TImageList* images) { m_settings.SetImages(images); }

    // Appends a top-level item with its (owner-drawn) menu.
    ToxMenuItem* AddMenu(const QString& caption);

private:
    ToxMenuData m_settings;
};

} // namespace qn
