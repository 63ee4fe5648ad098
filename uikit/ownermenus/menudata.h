#pragma once

#include "uikit/colors.h"
#include "uikit/ownermenus/banner.h"
#include "uikit/ownermenus/menuback.h"
#include "uikit/ownermenus/menufont.h"
#include "uikit/menudraw/menutypes.h"

#include <QObject>

#include <functional>

class QAction;
class QPainter;
class QRect;
class QWidget;

namespace qn {

class TImageList;

// The settings one owner-drawn menu (popup or bar) shares with all its submenus. Setting
// Font, Font3D, Banner, Background or Color (or changing the menu's own font, banner or
// background object) passes the value on to the items whose Parent flag allows it. Every
// change marks the rendered banner and background stale and asks the menu to redraw.
class ToxMenuData : public QObject {
    Q_OBJECT

public:
    // The menu's own actions are the top-level items.
    explicit ToxMenuData(QWidget* menu);

    QWidget* Menu() const { return m_menu; }

    TMenuFont* Font() const { return m_font; }
    ToxmStyle Style() const { return m_style; }
    ToxmOptions Options() const { return m_options; }
    bool HasOption(TOxm::ToxmOption option) const { return m_options.testFlag(option); }
    TColor Color() const { return m_color; }
    ToxBanner* Banner() const { return m_banner; }
    QString Caption() const { return m_caption; }
    T3DEffect Font3D() const { return m_font3D; }
    ToxMenuBack* Background() const { return m_background; }
    ToxmSelectionStyle SelectionStyle() const { return m_selectionStyle; }
    bool OwnerDraw() const { return m_ownerDraw; }
    const TImageList* Images() const { return m_images; }

    // Object values are copied; the menu keeps its own objects.
    void SetFont(const TMenuFont* font);
    void SetStyle(ToxmStyle style);
    void SetOptions(ToxmOptions options);
    void SetColor(TColor color);
    void SetBanner(const ToxBanner* banner);
    void SetCaption(const QString& caption);
    void SetFont3D(T3DEffect effect);
    void SetBackground(const ToxMenuBack* background);
    void SetSelectionStyle(ToxmSelectionStyle style);
    void SetOwnerDraw(bool ownerDraw);
    // Not owned; must outlive the menu.
    void SetImages(const TImageList* images);

    // A popup menu's own caption drawing and measuring; when set they take the place of the
    // caption hook for this menu and its submenus. True means handled.
    std::function<bool(QAction* item, QPainter& painter, bool selected, const QString& caption, const QRect& rect)>
        OnDrawCaption;
    std::function<bool(QAction* item, QPainter& painter, int width, const QString& caption, QRect& rect)>
        OnMeasureCaption;

    // Bumped by every change that may alter a rendered banner or background.
    quint64 Generation() const { return m_generation; }
    // Marks the renders stale and asks every view of the menu to redraw.
    void MarkChanged();

Q_SIGNALS:
    void Refresh();

private:
    QWidget* m_menu;
    TMenuFont* m_font;
    ToxmStyle m_style = TOxm::oxmWin95;
    ToxmOptions m_options = TOxm::oxmMultiLine;
    TColor m_color = clMenu;
    ToxBanner* m_banner;
    QString m_caption;
    T3DEffect m_font3D = TOxm::ox3Normal;
    ToxMenuBack* m_background;
    ToxmSelectionStyle m_selectionStyle = TOxm::oxmNormSel;
    bool m_ownerDraw = false;
    const TImageList* m_images = nullptr;
    quint64 m_generation = 1;
};

} // namespace qn
