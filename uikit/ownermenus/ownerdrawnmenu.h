#pragma once

#include "uikit/colors.h"
#include "uikit/ownermenus/menudata.h"
#include "uikit/ownermenus/menuitem.h"
#include "uikit/menudraw/menutypes.h"

#include <QMenu>
#include <QPixmap>
#include <QPointer>

namespace qn {

struct TMenuKeyAnswer;

// A menu window that measures and paints its items itself from the settings of its owner-
// drawn menu: the three styles, banner strip, background, selection styles, check marks and
// glyph boxes, 3D text effects. Style oxmNormal paints as a plain QMenu. The opener is the
// item whose submenu this is (none for the top level); it supplies the banner, background
// and colour of this window.
class TOwnerDrawnMenu : public QMenu {
    Q_OBJECT

public:
    TOwnerDrawnMenu(ToxMenuData* data, ToxMenuItem* opener, QWidget* parent = nullptr);
    ~TOwnerDrawnMenu() override;

    ToxMenuData* Data() const { return m_data; }
    ToxMenuItem* Opener() const { return m_opener; }
    bool OwnerDrawn() const;

    // The values this window draws with.
    ToxBanner* EffectiveBanner() const;
    ToxMenuBack* EffectiveBackground() const;
    TColor EffectiveColor() const;
    bool BannerShown() const;
    // The banner's width as drawn: 0 .. MaxBannerWidth.
    int BannerWidth() const;
    static constexpr int MaxBannerWidth = 120;
    QString BannerCaption() const;

    // Tall enough for the whole caption of a vertical banner, however few the items.
    QSize sizeHint() const override;
    // The item's size as the drawing needs it (banner strip not included: margins keep it).
    QSize MeasureAction(const QAction* action) const;
    // Typed letters use the main-menu matching (accelerators first) instead of the popup's.
    void SetMainMenuKeys(bool mainMenu) { m_mainMenuKeys = mainMenu; }

    // The action being measured, as the last style option was made for it.
    const QAction* MeasuringAction() const { return m_measuring; }

protected:
    // For menus that make their settings after the window: connects the redraws.
    void SetData(ToxMenuData* data);
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void actionEvent(QActionEvent* event) override;

private:
    void Relayout();
    // Qt repaints only the item rectangles on a hover change; the arrow column beside them
    // belongs to the row as well.
    void RepaintRows(QAction* hovered);
    QRect RowRect(const QAction* action) const;
    QFont ItemFont(const QAction* action) const;
    TColor ItemFontColor(const QAction* action) const;
    T3DEffect ItemEffect(const QAction* action) const;
    QString ItemCaption(const QAction* action) const;
    QString ShortcutText(const QAction* action) const;
    bool IsSeparator(const QAction* action) const;
    QSize ImageSize() const;
    bool MenuHasImages() const;
    bool ChecksInMenu() const;
    bool HasGlyph(const QAction* action) const;
    QImage GlyphImage(const QAction* action) const;
    QSize CaptionSize(const QAction* action, const QFont& font, const QString& text) const;
    void ApplyKeyAnswer(const TMenuKeyAnswer& answer, const QList<QAction*>& items);

    // Painting (menupaint.cpp).
    void PaintFrame(QPainter& painter) const;
    const QPixmap& BannerPixmap(const QSize& size);
    const QPixmap& BackgroundPixmap(const QSize& size);
    void PaintItem(QPainter& painter, QAction* action, QRect rect, bool selected) const;
    void PaintGlyph(QPainter& painter, const QAction* action, QPoint at, bool selected) const;
    void PaintCheck(QPainter& painter, const QAction* action, QPoint at, bool selected, const QColor& color) const;
    void PaintGlyphBox97(QPainter& painter, const QAction* action, const QRect& box, bool selected) const;

    QPointer<ToxMenuData> m_data;
    QPointer<ToxMenuItem> m_opener;
    mutable const QAction* m_measuring = nullptr;
    bool m_mainMenuKeys = false;
    QPointer<QAction> m_lastHovered;
    QPixmap m_bannerCache;
    quint64 m_bannerGeneration = 0;
    QPixmap m_backgroundCache;
    quint64 m_backgroundGeneration = 0;
};

} // namespace qn
