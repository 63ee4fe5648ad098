/*
 * Draws and measures menu captions through the mini-HTML renderer, and holds the single global
 * hook that owner-drawn menus call for their captions. TMenuHtml forwards both calls to the free
 * functions, taking the enabled state from the item. A disabled caption is wrapped in a grey font
 * tag before it is rendered.
 */
#include "uikit/menus/menuhtml.h"

#include "uikit/menus/menuaccelerator.h"
#include "uikit/minihtml/minihtmlrenderer.h"

#include <QAction>
#include <QPainter>

namespace qn {
namespace {

// A process-wide pointer that is only stored, never deleted, so the setter keeps the object alive
// while it is set.
const TAbstractMenuHtml* g_hook = nullptr;

QString Greyed(const QString& text)
{
    // Colour tags inside the text nest within this one, so their colour wins over the grey.
    return QStringLiteral("<FONT color=\"#808080\">") + text + QStringLiteral("</Font>");
}

bool IsEnabled(const QAction* item)
{
    // A missing item counts as enabled.
    return !item || item->isEnabled();
}

} // namespace

bool DrawMenuHtmlText(QPainter& painter, bool enabled, const QString& text, bool wordWrap, bool selected,
                      const QRect& rect)
{
    THtmlDrawOptions options;
    options.variant = THtmlVariant::Compact;
    options.shadowOffset = -1;
    options.shadowColor = clBlack;
    options.urlColor = clBlue;
    // The hover colours come from the painter's current brush and pen, so the caller must set both
    // before the call.
    options.hoverColor = QColorToColor(painter.brush().color());
    options.hoverFontColor = QColorToColor(painter.pen().color());
    options.wordWrap = wordWrap;
    options.selected = selected;
    // Greying happens first and accelerators are then stripped from the whole string; the added
    // tag holds no "&".
    const QString caption = StripMenuAccelerator(enabled ? text : Greyed(text));
    DrawHTMLText(painter, caption, rect, options);
    return true;
}

bool MeasureMenuHtmlText(const QFont& font, bool enabled, const QString& text, int width, QRect& rect)
{
    THtmlDrawOptions options;
    options.variant = THtmlVariant::Compact;
    options.measureOnly = true;
    options.urlColor = clBlue;
    // A width of 0 or less allows 2000 pixels, so a long caption stays on one line.
    const QRect bounds(0, 0, width > 0 ? width : 2000, 0);
    const THtmlDrawResult result = MeasureHTMLText(font, enabled ? text : Greyed(text), bounds, options);
    // Right and bottom are inclusive: a left of 4 and a measured width of 50 give a right of 53,
    // so the rectangle's width becomes 50.
    rect.setRight(rect.left() + result.sizeX - 1);
    rect.setBottom(rect.top() + result.sizeY - 1);
    return true;
}

bool TMenuHtml::DrawCaption(const QAction* item, QPainter& painter, bool selected, const QString& caption,
                            const QRect& rect) const
{
    return DrawMenuHtmlText(painter, IsEnabled(item), caption, false, selected, rect);
}

bool TMenuHtml::MeasureCaption(const QAction* item, QPainter& painter, int, const QString& caption, QRect& rect) const
{
    return MeasureMenuHtmlText(painter.font(), IsEnabled(item), caption, 0, rect);
}

void SetMenuHtmlHook(const TAbstractMenuHtml* hook)
{
    g_hook = hook;
}

const TAbstractMenuHtml* MenuHtmlHook()
{
    return g_hook;
}

} // namespace qn
