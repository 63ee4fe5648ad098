/*
 * Builds the rich-text markup of one server entry and paints it. TServerEntryDelegate and the
 * closed address box both go through PaintServerEntry, so rows and box look alike.
 */
#include "uikit/serverdialog/serverentrydelegate.h"

#include "foundation/text/minihtmlescape.h"
#include "uikit/menus/menuhtml.h"

#include <QPainter>

namespace qn {

QString ServerEntryMarkup(const QString& entry, const QString& discoveredPort)
{
    // The entry is escaped, so its text never draws as markup.
    QString markup = EscapeMiniHtml(entry);
    if (!discoveredPort.isEmpty())
        markup += u"<b><FONT color=\"#FF0000\"> automatisch erkannt Port: " + EscapeMiniHtml(discoveredPort) + u"</FONT>";
    return markup;
}

void PaintServerEntry(QPainter& painter, const QRect& rect, const QString& markup, bool selected)
{
    // The selected background is the gold constant; every other row is white.
    const QColor background = selected ? QColor::fromRgb(kServerRowSelected) : QColor(Qt::white);
    painter.save();
    painter.fillRect(rect, background);
    painter.setBrush(background);
    painter.setPen(Qt::black);
    // Not drawn as selected: that would turn the discovered port's red into the text colour.
    DrawMenuHtmlText(painter, true, markup, false, false, rect.adjusted(0, 0, 1, 1));
    painter.restore();
}

void TServerEntryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // A row that only has focus is drawn as selected too.
    const bool selected = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
    const QString markup = ServerEntryMarkup(index.data().toString(), index.data(kPortRole).toString());
    PaintServerEntry(*painter, option.rect, markup, selected);
}

QSize TServerEntryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Keeps the style's width but fixes every row at 22 pixels high.
    return {QStyledItemDelegate::sizeHint(option, index).width(), 22};
}

} // namespace qn
