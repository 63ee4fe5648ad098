/*
 * Paints each row of the message list view from the view's own settings: the background, an
 * optional focus frame and the row's mini-HTML, drawn by DrawHTMLText. Options copies the view's
 * images, picture cache, wrapping, shadow and link colour into renderer options. paint then
 * adjusts them per row for selection, blink phase and mouse position. Row heights come from the
 * model's SizeHintRole, not from the delegate.
 */
#include "callpopup/messagelistdelegate.h"

#include "callpopup/messagelistmodel.h"
#include "callpopup/messagelistview.h"
#include "uikit/paint/splitgradientfill.h"

#include <QPainter>

namespace qn {

TMessageListDelegate::TMessageListDelegate(TMessageListView& view)
    : QStyledItemDelegate(&view)
    , m_view(view)
{
}

THtmlDrawOptions TMessageListDelegate::Options(const TMessageListView& view)
{
    THtmlDrawOptions options;
    options.variant = THtmlVariant::MessageList;
    options.images = view.Images();
    options.pictureContainer = view.PictureContainer();
    options.pictureCache = &view.PictureCache();
    options.wordWrap = !view.Ellipsis();
    options.shadowColor = view.ShadowColor();
    options.shadowOffset = view.ShadowOffset();
    options.urlColor = view.UrlColor();
    return options;
}

void TMessageListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect rect = option.rect;
    // A selected state counts only when the view shows selection; otherwise a selected row paints
    // like any other.
    const bool selected = (option.state & QStyle::State_Selected) && m_view.ShowSelection();
    const TDrawGradientStyle& colors = m_view.SelectionColors();
    THtmlDrawOptions options = Options(m_view);
    QColor textColor = option.palette.color(QPalette::Text);
    painter->save();
    if (selected) {
        textColor = ColorToQColor(m_view.SelectionFontColor());
        options.urlColor = m_view.SelectionFontColor();
        options.selected = true;
        // Without a second gradient colour the selection is one flat colour. Otherwise
        // SplitGradientFill draws both colour pairs and the border, with Direction 0 and any other
        // value passing opposite flags.
        if (colors.ColorTo() == clNone) {
            painter->fillRect(rect, ColorToQColor(colors.ColorFrom()));
        } else {
            SplitGradientFill(*painter, rect,
                {colors.ColorFrom(), colors.ColorTo(), colors.ColorMirrorFrom(), colors.ColorMirrorTo(),
                    colors.BorderColor()},
                colors.Direction() != 0, colors.Direction() == 0);
        }
    } else {
        painter->fillRect(rect, option.palette.color(QPalette::Base));
    }
    // The dotted frame needs the row's focus state, the view's own focus, ShowFocus and
    // ShowSelection all together.
    if ((option.state & QStyle::State_HasFocus) && m_view.hasFocus() && m_view.ShowFocus() && m_view.ShowSelection()) {
        QPen focus(textColor, 1, Qt::DotLine);
        painter->setPen(focus);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rect.adjusted(1, 1, -2, -2)); // inside the selection frame
    }
    painter->setFont(option.font);
    painter->setPen(textColor);
    painter->setBrush(Qt::NoBrush);
    options.blinkOn = m_view.BlinkPhase();
    // The renderer gets the mouse position only for the row that contains it.
    if (rect.contains(m_view.MousePosition()))
        options.mouse = m_view.MousePosition();
    DrawHTMLText(*painter, index.data(Qt::DisplayRole).toString(), m_view.TextRect(rect), options);
    painter->restore();
}

QSize TMessageListDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // The style option is ignored: the size is the model's cached measured height, with width 0.
    return index.data(Qt::SizeHintRole).toSize();
}

} // namespace qn
