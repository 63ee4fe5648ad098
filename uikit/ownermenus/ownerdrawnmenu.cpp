/*
 * Implements layout, item measuring and typed-letter handling for the owner-drawn menu window. The
 * constructor installs a TOwnerMenuStyle proxy, which asks MeasureAction for each item size using
 * the action that initStyleOption recorded just before. SetData connects the settings' Refresh
 * signal to Relayout, which resets the margins for the right-hand column and the banner strip and
 * makes Qt measure the items again. The Effective* getters take a submenu's values from its opener
 * item and a top-level window's values from its settings. Letter keys are matched against
 * plain-text captions, and the answer is carried out through Qt's own key handling.
 */
#include "uikit/ownermenus/ownerdrawnmenu.h"

#include "uikit/imagelist.h"
#include "uikit/menus/menuaccelerator.h"
#include "uikit/menus/menuhtml.h"
#include "uikit/menus/captionlines.h"
#include "uikit/menudraw/drawtext3d.h"
#include "uikit/menudraw/measureitem.h"
#include "uikit/ownermenus/menudata.h"
#include "uikit/menudraw/menuglyphs.h"
#include "uikit/ownermenus/menuitem.h"
#include "uikit/menus/menukeys.h"
#include "uikit/ownermenus/ownermenustyle.h"
#include "uikit/menus/tagstripper.h"

#include <QActionEvent>
#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>

namespace qn {

TOwnerDrawnMenu::TOwnerDrawnMenu(ToxMenuData* data, ToxMenuItem* opener, QWidget* parent)
    : QMenu(parent), m_data(data), m_opener(opener)
{
    // setStyle does not take ownership, so parenting the style to the menu deletes it with the
    // window.
    auto* style = new TOwnerMenuStyle;
    style->setParent(this);
    setStyle(style);
    // Without this, Qt hides leading, trailing and repeated separators.
    setSeparatorsCollapsible(false);
    connect(this, &QMenu::hovered, this, &TOwnerDrawnMenu::RepaintRows);
    // Menus whose settings are constructed after this base pass null here and call SetData
    // themselves.
    if (data)
        SetData(data);
}

TOwnerDrawnMenu::~TOwnerDrawnMenu() = default;

void TOwnerDrawnMenu::SetData(ToxMenuData* data)
{
    m_data = data;
    // After this, a Refresh from the settings re-lays out this window.
    connect(m_data, &ToxMenuData::Refresh, this, &TOwnerDrawnMenu::Relayout);
    Relayout();
}

bool TOwnerDrawnMenu::OwnerDrawn() const
{
    // A window without settings counts as not owner drawn, so callers get Qt's plain behaviour.
    return m_data && m_data->Style() != TOxm::oxmNormal;
}

ToxBanner* TOwnerDrawnMenu::EffectiveBanner() const
{
    // For a top-level window, m_data must be set, because it is dereferenced without a check.
    return m_opener ? m_opener->SubMenuBanner() : m_data->Banner();
}

ToxMenuBack* TOwnerDrawnMenu::EffectiveBackground() const
{
    return m_opener ? m_opener->SubMenuBackground() : m_data->Background();
}

TColor TOwnerDrawnMenu::EffectiveColor() const
{
    const TColor color = m_opener ? m_opener->SubMenuColor() : m_data->Color();
    // clDefault means the system menu colour.
    return color == clDefault ? clMenu : color;
}

bool TOwnerDrawnMenu::BannerShown() const
{
    return OwnerDrawn() && m_data->HasOption(TOxm::oxmBanner) && EffectiveBanner()->Enabled();
}

int TOwnerDrawnMenu::BannerWidth() const
{
    // Example: a banner width of 150 draws as 120, and -5 draws as 0.
    return qBound(0, EffectiveBanner()->Width(), MaxBannerWidth);
}

QString TOwnerDrawnMenu::BannerCaption() const
{
    // The banner's own caption wins. A submenu then falls back to its opener's text with markup
    // and accelerator removed, so "<b>E&xtras</b>" gives "Extras". A top-level menu falls back to
    // the menu Caption.
    const QString own = EffectiveBanner()->Caption();
    if (!own.isEmpty())
        return own;
    if (m_opener)
        return StripMenuAccelerator(StripHtmlTags(m_opener->text()));
    return m_data->Caption();
}

void TOwnerDrawnMenu::Relayout()
{
    QMargins margins;
    // Reserves a column of MenuCheckSize at the right, outside the item rectangles; RowRect adds
    // it back to each row.
    if (OwnerDrawn())
        margins.setRight(MenuCheckSize);
    if (BannerShown()) {
        // A vertical banner takes a strip at the left and a horizontal one takes a strip at the
        // top, each BannerWidth thick.
        if (EffectiveBanner()->Vertical())
            margins.setLeft(BannerWidth());
        else
            margins.setTop(BannerWidth());
    }
    setContentsMargins(margins);
    // Qt keeps the item sizes until the style changes.
    QEvent styleChange(QEvent::StyleChange);
    QCoreApplication::sendEvent(this, &styleChange);
    update();
}

QSize TOwnerDrawnMenu::sizeHint() const
{
    QSize size = QMenu::sizeHint();
    // Only a vertical banner can need more height than the items give.
    if (!BannerShown() || !EffectiveBanner()->Vertical())
        return size;
    // The caption runs up from 5 pixels above the strip's bottom; as much room stays above it.
    const int frame = style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, this);
    const int caption = TextWidth(QFontMetrics(EffectiveBanner()->Font()->ToQFont()), BannerCaption());
    // Example: a 100-pixel caption in a 2-pixel frame needs 100 + 10 + 4 = 114 pixels; a shorter
    // item list is stretched to that.
    size.setHeight(std::max(size.height(), caption + 2 * 5 + 2 * frame));
    return size;
}

QRect TOwnerDrawnMenu::RowRect(const QAction* action) const
{
    // actionGeometry takes a non-const action, hence the cast.
    return actionGeometry(const_cast<QAction*>(action)).adjusted(0, 0, contentsMargins().right(), 0);
}

void TOwnerDrawnMenu::RepaintRows(QAction* hovered)
{
    if (OwnerDrawn()) {
        // The previous row is repainted as well so its highlight is cleared.
        if (m_lastHovered)
            update(RowRect(m_lastHovered));
        update(RowRect(hovered));
    }
    // Held as a QPointer, so an action deleted in the meantime reads as null on the next hover.
    m_lastHovered = hovered;
}

void TOwnerDrawnMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const
{
    QMenu::initStyleOption(option, action);
    // QStyle::sizeFromContents receives no action, so the proxy style reads this recorded one
    // through MeasuringAction.
    m_measuring = action;
}

void TOwnerDrawnMenu::actionEvent(QActionEvent* event)
{
    QMenu::actionEvent(event);
    // Each added ToxMenuItem is attached to this window's settings and opener, which is where its
    // inherited values come from.
    if (event->type() == QEvent::ActionAdded)
        if (auto* item = qobject_cast<ToxMenuItem*>(event->action()))
            item->Attach(m_data, m_opener);
}

QFont TOwnerDrawnMenu::ItemFont(const QAction* action) const
{
    // The system menu font is used unless oxmCustomFont is set. With it, an item uses its own font
    // and a plain QAction uses the menu font. Default items are bold in both cases.
    QFont font = SystemMenuFont();
    if (m_data->HasOption(TOxm::oxmCustomFont)) {
        const auto* item = qobject_cast<const ToxMenuItem*>(action);
        font = (item ? item->Font() : m_data->Font())->ToQFont();
    }
    if (const auto* item = qobject_cast<const ToxMenuItem*>(action); item && item->Default())
        font.setBold(true);
    return font;
}

TColor TOwnerDrawnMenu::ItemFontColor(const QAction* action) const
{
    // Without custom fonts, the system menu text colour applies.
    if (!m_data->HasOption(TOxm::oxmCustomFont))
        return clMenuText;
    const auto* item = qobject_cast<const ToxMenuItem*>(action);
    return (item ? item->Font() : m_data->Font())->Color();
}

T3DEffect TOwnerDrawnMenu::ItemEffect(const QAction* action) const
{
    const auto* item = qobject_cast<const ToxMenuItem*>(action);
    return item ? item->Font3D() : m_data->Font3D();
}

QString TOwnerDrawnMenu::ItemCaption(const QAction* action) const
{
    // With oxmMultiLine set, "a||b" is measured and drawn as two lines.
    return m_data->HasOption(TOxm::oxmMultiLine) ? MultiLineCaption(action->text()) : action->text();
}

QString TOwnerDrawnMenu::ShortcutText(const QAction* action) const
{
    const auto* item = qobject_cast<const ToxMenuItem*>(action);
    // No shortcut text is shown for plain actions, for items without a shortcut, or for items that
    // open a submenu.
    if (!item || item->ShortCut().isEmpty() || action->menu())
        return {};
    return item->ShortCut().toString(QKeySequence::NativeText);
}

bool TOwnerDrawnMenu::IsSeparator(const QAction* action) const
{
    // A caption of exactly "-" also makes a separator.
    return action->isSeparator() || action->text() == u"-";
}

QSize TOwnerDrawnMenu::ImageSize() const
{
    const TImageList* images = m_data->Images();
    // With no image list, glyphs are 16×16.
    return images ? QSize(images->width(), images->height()) : QSize(16, 16);
}

bool TOwnerDrawnMenu::MenuHasImages() const
{
    if (m_data->Images())
        return true;
    const QList<QAction*> items = actions();
    // Any action with an icon makes the menu reserve glyph room, even without an image list.
    return std::any_of(items.begin(), items.end(), [](const QAction* a) { return !a->icon().isNull(); });
}

bool TOwnerDrawnMenu::ChecksInMenu() const
{
    const QList<QAction*> items = actions();
    // Only visible checked items count.
    return std::any_of(items.begin(), items.end(), [](const QAction* a) { return a->isVisible() && a->isChecked(); });
}

bool TOwnerDrawnMenu::HasGlyph(const QAction* action) const
{
    if (!action->icon().isNull())
        return true;
    const auto* item = qobject_cast<const ToxMenuItem*>(action);
    if (!item || !m_data->Images())
        return false;
    // The index comes from Tag when oxmUseTagAsImageIndex is set, and from ImageIndex otherwise.
    // Outside 0..count-1 (for example -1) there is no list glyph.
    const int index = m_data->HasOption(TOxm::oxmUseTagAsImageIndex) ? item->Tag() : item->ImageIndex();
    return index >= 0 && index < m_data->Images()->count();
}

QImage TOwnerDrawnMenu::GlyphImage(const QAction* action) const
{
    const auto* item = qobject_cast<const ToxMenuItem*>(action);
    const TImageList* images = m_data->Images();
    // The image list wins over the action's own icon.
    if (item && images) {
        const int index = m_data->HasOption(TOxm::oxmUseTagAsImageIndex) ? item->Tag() : item->ImageIndex();
        if (index >= 0 && index < images->count())
            return images->image(index);
    }
    if (action->icon().isNull())
        return {};
    // The icon is rendered at ratio 1 and then scaled, because pixmap may return a smaller image
    // than asked for.
    return action->icon().pixmap(ImageSize(), 1.0).toImage().scaled(ImageSize());
}

QSize TOwnerDrawnMenu::CaptionSize(const QAction* action, const QFont& font, const QString& text) const
{
    const TAbstractMenuHtml* hook = MenuHtmlHook();
    // Measuring hooks draw on a 1×1 scratch image. The menu's OnMeasureCaption is asked before the
    // HTML hook, and the first one that returns true gives the size.
    if (m_data->OnMeasureCaption || hook) {
        QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&scratch);
        painter.setFont(font);
        QRect rect(0, 0, 0, 0);
        auto* item = const_cast<QAction*>(action);
        if (m_data->OnMeasureCaption && m_data->OnMeasureCaption(item, painter, 200, text, rect))
            return rect.size();
        if (hook && hook->MeasureCaption(item, painter, 200, text, rect))
            return rect.size();
    }
    // boundingRect takes the newlines from multi-line captions into account and expands the tab
    // before the shortcut.
    return QFontMetrics(font).boundingRect(QRect(), Qt::AlignLeft | Qt::TextExpandTabs, text).size();
}

QSize TOwnerDrawnMenu::MeasureAction(const QAction* action) const
{
    auto* item = qobject_cast<ToxMenuItem*>(const_cast<QAction*>(action));
    const QFont font = ItemFont(action);
    // An item's own measuring runs only when OwnerDraw is on; its result is raised to at least
    // 1×1.
    if (item && m_data->OwnerDraw() && item->OnMeasureItem) {
        QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&scratch);
        painter.setFont(font);
        int width = 0;
        int height = 0;
        item->OnMeasureItem(*item, painter, width, height);
        return QSize(qMax(1, width), qMax(1, height));
    }
    TItemMeasure measure;
    measure.style = m_data->Style();
    measure.separator = IsSeparator(action);
    if (!measure.separator) {
        QString text = ItemCaption(action);
        const QString shortcut = ShortcutText(action);
        // The shortcut is joined after a tab so that a single measurement covers caption and
        // shortcut.
        if (!shortcut.isEmpty())
            text += u'\t' + shortcut;
        measure.textEmpty = text.isEmpty();
        measure.text = CaptionSize(action, font, text);
    }
    measure.lineHeight = QFontMetrics(font).height();
    measure.fontHeight = QFontInfo(font).pixelSize();
    measure.menuHasImages = MenuHasImages();
    measure.imageSize = ImageSize();
    measure.checkWidth = MenuCheckSize;
    measure.checksInMenu = ChecksInMenu();
    return MeasureItemSize(measure);
}

void TOwnerDrawnMenu::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    // A letter is one printable, non-space character typed without Ctrl, Alt or Meta.
    const bool letter = typed.size() == 1 && typed[0].isPrint() && !typed[0].isSpace()
                        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // Every other key, and every key in a plain-style menu, goes to Qt.
    if (!OwnerDrawn() || !letter) {
        QMenu::keyPressEvent(event);
        return;
    }
    const QList<QAction*> items = actions();
    QList<TMenuKeyItem> keyItems;
    keyItems.reserve(items.size());
    for (const QAction* action : items)
        keyItems.append({StripHtmlTags(action->text()), action->isEnabled(), action->isVisible(), IsSeparator(action)});
    // -1 when nothing is highlighted.
    const int highlighted = int(items.indexOf(activeAction()));
    const TMenuKeyAnswer answer = m_mainMenuKeys ? MatchMainMenuKey(keyItems, highlighted, typed[0])
                                                 : MatchPopupKey(keyItems, highlighted, typed[0]);
    ApplyKeyAnswer(answer, items);
    // The key is accepted even when the answer is Ignore, so it goes no further.
    event->accept();
}

void TOwnerDrawnMenu::ApplyKeyAnswer(const TMenuKeyAnswer& answer, const QList<QAction*>& items)
{
    switch (answer.code) {
    case TMenuKeyCode::Ignore:
        return;
    case TMenuKeyCode::Close:
        close();
        return;
    case TMenuKeyCode::Select:
        setActiveAction(items.at(answer.position));
        return;
    case TMenuKeyCode::Execute: {
        QAction* action = items.at(answer.position);
        // The action is made active first so that the synthetic key below acts on it.
        setActiveAction(action);
        // Qt's own key handling opens a submenu or runs the item and closes the menus.
        QKeyEvent run(QEvent::KeyPress, action->menu() ? Qt::Key_Right : Qt::Key_Return, Qt::NoModifier);
        QMenu::keyPressEvent(&run);
        return;
    }
    }
}

} // namespace qn
