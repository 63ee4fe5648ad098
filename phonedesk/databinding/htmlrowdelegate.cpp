/*
 * Paints a row or cell from the HTML the rows model gives for display, together with the height
 * the model measured and whether the cell is the height column. The size hint comes from the
 * model's SizeHintRole instead of the style, so row heights are the model's measurement.
 */
#include "phonedesk/databinding/htmlrowdelegate.h"

#include "phonedesk/databinding/datasetrowsmodel.h"
#include "uikit/dragimage/dragpicture.h"

#include <QPainter>

namespace qn {

THtmlRowDelegate::THtmlRowDelegate(QWidget* viewport, QObject* parent) : QStyledItemDelegate(parent), m_viewport(viewport)
{
}

void THtmlRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString html = index.data(Qt::DisplayRole).toString();
    if (html.isEmpty())
        return;
    const int measured = index.data(TDataSetRowsModel::kMeasuredHeightRole).toInt();
    const bool heightColumn = index.data(TDataSetRowsModel::kHeightColumnRole).toBool();
    QRect rect = option.rect;
    // Without columns, the text is laid out in the left share of the viewport, so it stays out of
    // the row's right end.
    if (!HasColumns)
        rect.setWidth(int(m_viewport->width() * kRowTextShare));
    painter->save();
    // The clip keeps the text inside the cell even when rect is narrower or the text does not fit.
    painter->setClipRect(option.rect);
    painter->setFont(option.font);
    painter->setPen(option.palette.color(QPalette::WindowText));
    RenderHtmlWithFit(*painter, measured, m_images, HasColumns && !heightColumn, !HasColumns, rect, html);
    painter->restore();
}

QSize THtmlRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(option);
    return index.data(Qt::SizeHintRole).toSize();
}

} // namespace qn
