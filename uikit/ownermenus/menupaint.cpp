// Painting of the owner-drawn menu window.
#include "uikit/ownermenus/ownerdrawnmenu.h"

#include "uikit/menus/menuhtml.h"
#include "uikit/menudraw/drawtext3d.h"
#include "uikit/menudraw/menubackground.h"
#include "uikit/ownermenus/menudata.h"
#include "uikit/menudraw/menuglyphs.h"
#include "uikit/ownermenus/menuitem.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

namespace qn {
namespace {

// Converts a menu colour value with ColorToQColor, so the painting code below can pass colour
// constants straight to fillRect and setPen.
QColor C(TColor color)
{
    return ColorToQColor(color);
}

// A one-pixel frame: light at top and left, dark at bottom and right.
void Frame(QPainter& painter, const QRect& r, TColor light, TColor dark)
{
    // The strips lie on the first and last row and column inside r, since QRect::bottom() and
    // right() are the last pixel, not one past it. The dark strips are painted after the light
    // ones, so the top-right and bottom-left corner pixels end up dark.
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), C(light));
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), C(light));
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), C(dark));
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), C(dark));
}

// The small right-pointing triangle of an item that opens a submenu, in the arrow column.
void PaintSubmenuArrow(QPainter& painter, const QRect& item, const QColor& color)
{
    // x centres the 4-pixel-wide triangle in the last MenuCheckSize columns of the row, and y is
    // the row's middle. For example, a row at left 0 and 100 wide with a check size of 13 gives x
    // = 100 - 13 + 4 = 91.
    const int x = item.left() + item.width() - MenuCheckSize + (MenuCheckSize - 4) / 2;
    const int y = item.top() + item.height() / 2;
    // Column 0 is 7 pixels tall, from y-3 to y+3. Each next column starts one pixel lower and is
    // two shorter (7, 5, 3, 1), which gives a triangle pointing right.
    for (int column = 0; column < 4; ++column)
        painter.fillRect(QRect(x + column, y - 3 + column, 1, 7 - 2 * column), color);
}

// Centres a rectangle of size in box, then moves it by offset on both axes; offset 1 makes the
// content look pressed into a sunken box. For example, a 22-wide box and a 16-wide image start at
// left + 3 + offset.
QRect Centred(const QRect& box, const QSize& size, int offset)
{
    return QRect(box.left() + (box.width() - size.width()) / 2 + offset,
                 box.top() + (box.height() - size.height()) / 2 + offset, size.width(), size.height());
}

} // namespace

// Falls back to QMenu's painting unless the menu is owner-drawn. Otherwise it paints in this
// order: the banner strip, the item background, every row that needs it, and finally the frame, so
// the frame is never covered.
void TOwnerDrawnMenu::paintEvent(QPaintEvent* event)
{
    if (!OwnerDrawn()) {
        QMenu::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const int frame = style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, this);
    const QRect inner = rect().adjusted(frame, frame, -frame, -frame);
    // The right margin is the arrow column every item has, as the platform adds it.
    const QMargins margins = contentsMargins();
    // Only the left and top contents margins are taken off here, so the item background starts
    // past the space the banner takes.
    const QRect items = inner.marginsRemoved(QMargins(margins.left(), margins.top(), 0, 0));
    if (BannerShown()) {
        const int width = BannerWidth();
        // The strip is BannerWidth thick and starts at the inner corner. It is a column down the
        // left side when vertical and a row across the top otherwise.
        const QRect strip = EffectiveBanner()->Vertical() ? QRect(inner.left(), inner.top(), width, inner.height())
                                                          : QRect(inner.left(), inner.top(), inner.width(), width);
        painter.drawPixmap(strip.topLeft(), BannerPixmap(strip.size()));
    }
    // Without the background option the rows get flat clMenu, so a colour set on the menu shows
    // only with this option.
    if (m_data->HasOption(TOxm::oxmBackground))
        painter.drawPixmap(items.topLeft(), BackgroundPixmap(items.size()));
    else
        painter.fillRect(items, C(clMenu));
    for (QAction* action : actions()) {
        const QRect r = RowRect(action);
        // Rows that are hidden, have an empty rectangle or lie outside the event's dirty rectangle
        // are skipped, so a partial repaint draws only the rows it touches. The active action is
        // painted as selected.
        if (action->isVisible() && !r.isEmpty() && event->rect().intersects(r))
            PaintItem(painter, action, RowRect(action), action == activeAction());
    }
    PaintFrame(painter);
}

void TOwnerDrawnMenu::PaintFrame(QPainter& painter) const
{
    const QRect outer = rect();
    // Two nested one-pixel rings: button face and dark shadow on the outside, highlight and shadow
    // one pixel in. Together they give a raised two-pixel border.
    Frame(painter, outer, clBtnFace, cl3DDkShadow);
    Frame(painter, outer.adjusted(1, 1, -1, -1), clBtnHighlight, clBtnShadow);
}

const QPixmap& TOwnerDrawnMenu::BannerPixmap(const QSize& size)
{
    // The cached picture is rebuilt only when the size changes or the data's Generation has moved
    // on since the last build. The returned reference points at the member and is replaced by the
    // next rebuild.
    if (m_bannerCache.size() == size && m_bannerGeneration == m_data->Generation())
        return m_bannerCache;
    const ToxBanner* banner = EffectiveBanner();
    m_bannerCache = QPixmap(size);
    m_bannerGeneration = m_data->Generation();
    QPainter painter(&m_bannerCache);
    const QRect strip(QPoint(), size);
    PaintMenuBackground(painter, strip, banner->Style(), banner->Gradient(), banner->Picture(), banner->Color());
    painter.setFont(banner->Font()->ToQFont());
    painter.setPen(C(banner->Font()->Color()));
    const int textHeight = QFontMetrics(painter.font()).height();
    if (banner->Vertical()) {
        // For a vertical banner the painter moves to centre the text height across the strip and
        // to 5 pixels above the bottom, then turns -90 degrees so the caption runs upwards. Its
        // length is capped at height - 5, but never below 1.
        painter.translate((size.width() - textHeight) / 2, size.height() - 5);
        painter.rotate(-90);
        DrawText3D(painter, 0, 0, qMax(1, size.height() - 5), banner->Font3D(), BannerCaption());
    } else {
        // A horizontal banner starts its caption 5 pixels in and centres it vertically.
        DrawText3D(painter, 5, (size.height() - textHeight) / 2, qMax(1, size.width() - 5), banner->Font3D(),
                   BannerCaption());
    }
    return m_bannerCache;
}

const QPixmap& TOwnerDrawnMenu::BackgroundPixmap(const QSize& size)
{
    // Uses the same cache rule as the banner. The colour comes from EffectiveColor rather than
    // from the background object.
    if (m_backgroundCache.size() == size && m_backgroundGeneration == m_data->Generation())
        return m_backgroundCache;
    const ToxMenuBack* back = EffectiveBackground();
    m_backgroundCache = QPixmap(size);
    m_backgroundGeneration = m_data->Generation();
    QPainter painter(&m_backgroundCache);
    PaintMenuBackground(painter, QRect(QPoint(), size), back->Style(), back->Gradient(), back->Picture(),
                        EffectiveColor());
    return m_backgroundCache;
}

void TOwnerDrawnMenu::PaintItem(QPainter& painter, QAction* action, QRect r, bool selected) const
{
    painter.save();
    const ToxmStyle menuStyle = m_data->Style();
    const bool background = m_data->HasOption(TOxm::oxmBackground);
    auto* item = qobject_cast<ToxMenuItem*>(action);
    // When the menu's OwnerDraw is on and the item has OnDrawItem, the callback draws the whole
    // row. Its painter is preset with the system menu font and with highlight or menu colours.
    // Each early return restores the painter, matching the save above.
    if (item && m_data->OwnerDraw() && item->OnDrawItem) {
        painter.setFont(SystemMenuFont());
        painter.setBrush(C(selected ? clHighlight : clMenu));
        painter.setPen(C(selected ? clHighlightText : clMenuText));
        item->OnDrawItem(*item, painter, r, selected);
        painter.restore();
        return;
    }
    if (IsSeparator(action)) {
        // A separator is two one-pixel lines at the row's middle, shadow above highlight, which
        // looks like an etched groove.
        const int middle = r.top() + r.height() / 2;
        painter.fillRect(QRect(r.left(), middle - 1, r.width(), 1), C(clBtnShadow));
        painter.fillRect(QRect(r.left(), middle, r.width(), 1), C(clBtnHighlight));
        painter.restore();
        return;
    }
    const QFont font = ItemFont(action);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int lineHeight = metrics.height();
    const bool hasImages = MenuHasImages();
    const bool glyph = HasGlyph(action);
    const bool checked = action->isChecked();
    // box is the glyph square at the row's top-left: line height + 4 on each side, grown to image
    // size + 4 when the menu has images. For example, a 14-pixel line and 16x16 images give 20x20.
    QRect box(r.topLeft(), QSize(lineHeight + 4, lineHeight + 4));
    if (hasImages)
        box.setSize(QSize(qMax(ImageSize().width() + 4, box.width()), qMax(ImageSize().height() + 4, box.height())));
    // In Win97 with a glyph or check, the row starts after the box, so the selection fill leaves
    // the box out.
    if (menuStyle == TOxm::oxmWin97 && (glyph || checked))
        r.setLeft(box.right() + 1);

    QColor fontColor = C(ItemFontColor(action));
    QColor brush = C(clMenu);
    const ToxmSelectionStyle selection = m_data->SelectionStyle();
    // Rows are filled with clMenu except for a normal-style selection, and only without the
    // background option, so the cached background otherwise shows through.
    if (!selected || selection != TOxm::oxmNormSel) {
        if (!background)
            painter.fillRect(r, brush);
    }
    if (selected) {
        // A normal selection fills the row and switches the text to the highlight text colour.
        // Raised and inset selections draw only a frame, with the light and dark colours swapped
        // between them. Any other style adds nothing.
        switch (selection) {
        case TOxm::oxmNormSel:
            brush = C(clHighlight);
            painter.fillRect(r, brush);
            fontColor = C(clHighlightText);
            break;
        case TOxm::oxmRaisedSel:
            Frame(painter, r, clBtnHighlight, clBtnShadow);
            break;
        case TOxm::oxmInsetSel:
            Frame(painter, r, clBtnShadow, clBtnHighlight);
            break;
        default:
            break;
        }
    }
    if (menuStyle == TOxm::oxmWin95 && ChecksInMenu()) {
        // A Win95 check sits at the row's left edge, centred vertically. The row and the box then
        // move right by MenuCheckSize, so the text and glyph follow the check column.
        PaintCheck(painter, action, QPoint(r.left(), r.top() + (r.height() - MenuCheckSize) / 2), selected, fontColor);
        r.setLeft(r.left() + MenuCheckSize);
        box.translate(MenuCheckSize, 0);
    }
    if ((menuStyle == TOxm::oxmWin95 && hasImages) || menuStyle == TOxm::oxmWin97)
        r.setLeft(box.right() + 1);

    // Disabled rows use the flat effect when selected and the disabled effect otherwise. Enabled
    // rows use the item's own effect.
    const T3DEffect effect = !action->isEnabled() ? (selected ? TOxm::ox3Flat : TOxm::ox3Disabled) : ItemEffect(action);
    const QString caption = ItemCaption(action);
    painter.setBrush(brush);
    painter.setPen(fontColor);
    const QRect hookRect = r.translated(4, 2);
    // The menu's OnDrawCaption gets the first try and the HTML hook the second. Both get the row
    // moved by (4, 2). Brush, pen and font are set again afterwards because a hook may change
    // them.
    bool drawn = m_data->OnDrawCaption && m_data->OnDrawCaption(action, painter, selected, caption, hookRect);
    if (!drawn)
        if (const TAbstractMenuHtml* hook = MenuHtmlHook())
            drawn = hook->DrawCaption(action, painter, selected, caption, hookRect);
    painter.setBrush(brush);
    painter.setPen(fontColor);
    painter.setFont(font);
    const int flags = Qt::AlignLeft | Qt::TextExpandTabs;
    if (!drawn) {
        // The height comes from the bounding rectangle, so a caption of several lines is still
        // centred as a whole.
        const int textHeight = metrics.boundingRect(QRect(), flags, caption).height();
        DrawText3D(painter, r.left() + 4, r.top() + (r.height() - textHeight) / 2, 0, effect, caption);
    }
    const QString shortcut = ShortcutText(action);
    if (!shortcut.isEmpty()) {
        const QSize size = metrics.boundingRect(QRect(), flags, shortcut).size();
        // The shortcut's right edge sits MenuCheckSize + 4 pixels before the row's end, which
        // keeps the arrow column clear. It uses the same effect, so ox3None hides it too.
        DrawText3D(painter, r.left() + r.width() - size.width() - MenuCheckSize - 4,
                   r.top() + (r.height() - size.height()) / 2, 0, effect, shortcut);
    }
    if (action->menu())
        PaintSubmenuArrow(painter, r, action->isEnabled() ? fontColor : C(clBtnShadow));
    if (menuStyle == TOxm::oxmWin97) {
        // Win97 always goes through PaintGlyphBox97, which draws nothing when the row has neither
        // glyph nor check. The other styles place the glyph 1 pixel in and centre it on the
        // action's full geometry height.
        PaintGlyphBox97(painter, action, box, selected);
    } else if (glyph) {
        const QSize image = ImageSize();
        PaintGlyph(painter, action, QPoint(box.left() + 1, box.top() + (actionGeometry(action).height() - image.height()) / 2),
                   selected);
    }
    painter.restore();
}

void TOwnerDrawnMenu::PaintGlyph(QPainter& painter, const QAction* action, QPoint at, bool selected) const
{
    const QImage image = GlyphImage(action);
    // A null image draws nothing. A disabled glyph is drawn embossed and told whether the row is
    // selected in Win95.
    if (image.isNull())
        return;
    if (action->isEnabled())
        painter.drawImage(at, image);
    else
        DrawEmbossedGlyph(painter, at, image, selected && m_data->Style() == TOxm::oxmWin95);
}

void TOwnerDrawnMenu::PaintCheck(QPainter& painter, const QAction* action, QPoint at, bool selected,
                                 const QColor& color) const
{
    if (!action->isChecked())
        return;
    const auto* item = qobject_cast<const ToxMenuItem*>(action);
    // Radio items get a different mask. A disabled check is drawn as a highlight copy one pixel
    // down and right, under a shadow copy. The highlight copy is left out for a selected Win95
    // row.
    const QImage& mask = CheckMarkMask(item && item->RadioItem());
    if (action->isEnabled()) {
        DrawMask(painter, at, mask, color);
        return;
    }
    if (!(selected && m_data->Style() == TOxm::oxmWin95))
        DrawMask(painter, at + QPoint(1, 1), mask, C(clBtnHighlight));
    DrawMask(painter, at, mask, C(clBtnShadow));
}

void TOwnerDrawnMenu::PaintGlyphBox97(QPainter& painter, const QAction* action, const QRect& box, bool selected) const
{
    const bool glyph = HasGlyph(action);
    const bool checked = action->isChecked();
    const QColor text = C(clMenuText);
    // The box is filled with clMenu only without the background option and only when there is
    // something to show in it.
    if (!m_data->HasOption(TOxm::oxmBackground) && (glyph || checked))
        painter.fillRect(box, C(clMenu));
    const QSize image = ImageSize();
    const QSize check(MenuCheckSize, MenuCheckSize);
    // When selected, a checked box is sunken with its content moved 1 pixel as if pressed, and a
    // glyph-only box is raised. A row with neither glyph nor check paints nothing here.
    if (selected) {
        if (glyph && checked) {
            Frame(painter, box, clBtnShadow, clBtnHighlight);
            PaintGlyph(painter, action, Centred(box, image, 1).topLeft(), selected);
        } else if (glyph) {
            Frame(painter, box, clBtnHighlight, clBtnShadow);
            PaintGlyph(painter, action, Centred(box, image, 0).topLeft(), selected);
        } else if (checked) {
            Frame(painter, box, clBtnShadow, clBtnHighlight);
            PaintCheck(painter, action, Centred(box, check, 1).topLeft(), selected, text);
        }
        return;
    }
    // When not selected, checked boxes are sunken with a dither inside. A plain glyph gets a
    // menu-coloured frame, and only without the background option.
    if (glyph && checked) {
        Frame(painter, box, clBtnShadow, clBtnHighlight);
        DrawDitherPattern(painter, box.adjusted(1, 1, -1, -1));
        PaintGlyph(painter, action, Centred(box, image, 1).topLeft(), selected);
    } else if (glyph) {
        if (!m_data->HasOption(TOxm::oxmBackground))
            Frame(painter, box, clMenu, clMenu);
        PaintGlyph(painter, action, Centred(box, image, 0).topLeft(), selected);
    } else if (checked) {
        Frame(painter, box, clBtnShadow, clBtnHighlight);
        DrawDitherPattern(painter, box.adjusted(1, 1, -1, -1));
        PaintCheck(painter, action, Centred(box, check, 1).topLeft(), selected, text);
    }
}

} // namespace qn
