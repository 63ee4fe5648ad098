/*
 * A combo box whose own item model holds checkable rows. An event filter on the popup list's
 * viewport turns mouse releases into Toggle calls. It swallows every release, so the combo box
 * never picks an item or closes the list. m_pressedInList is reset by showPopup and set by a press
 * inside the list. A release then toggles only when a press came first, which tells a click in the
 * list from the release of the click that opened it. paintEvent draws the joined ticked texts
 * instead of a current item.
 */
#include "tools/linesetup/checkcombobox.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace qn {

TCheckComboBox::TCheckComboBox(QWidget* parent)
    : QComboBox(parent)
    , m_model(new QStandardItemModel(this))
{
    setModel(m_model);
    // Mouse events of the list arrive at the viewport, not at the view itself.
    view()->viewport()->installEventFilter(this);
}

void TCheckComboBox::showPopup()
{
    m_pressedInList = false;
    QComboBox::showPopup();
}

void TCheckComboBox::SetItems(const QStringList& items, const QList<bool>& ticks)
{
    // Old rows are dropped. Missing ticks count as false, e.g. three items with ticks {true} tick
    // only the first. Rows are not selectable, only checkable.
    m_model->clear();
    for (qsizetype i = 0; i < items.size(); ++i) {
        auto* item = new QStandardItem(items.at(i));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(ticks.value(i) ? Qt::Checked : Qt::Unchecked);
        m_model->appendRow(item);
    }
    update();
}

QStringList TCheckComboBox::Items() const
{
    QStringList items;
    for (int row = 0; row < m_model->rowCount(); ++row)
        items.append(m_model->item(row)->text());
    return items;
}

QList<bool> TCheckComboBox::Ticks() const
{
    QList<bool> ticks;
    for (int row = 0; row < m_model->rowCount(); ++row)
        ticks.append(m_model->item(row)->checkState() == Qt::Checked);
    return ticks;
}

void TCheckComboBox::Toggle(int index)
{
    QStandardItem* item = m_model->item(index);
    if (!item)
        return;
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    update();
    // TicksChanged is raised only here, not by SetItems.
    Q_EMIT TicksChanged();
}

QString TCheckComboBox::Summary() const
{
    QStringList ticked;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->item(row)->checkState() == Qt::Checked)
            ticked.append(m_model->item(row)->text());
    }
    return ticked.join(QStringLiteral(", "));
}

bool TCheckComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != view()->viewport())
        return QComboBox::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressedInList = true;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // The release of the click that opened the list ticks nothing; a click in the list
        // only ticks, and the list stays open for the next one.
        const QModelIndex index = view()->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        const bool clicked = m_pressedInList;
        m_pressedInList = false;
        if (clicked && index.isValid())
            Toggle(index.row());
        // The release is consumed even outside an item, so the list stays open. Presses pass on to
        // the combo box.
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void TCheckComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The summary is cut with an ellipsis to the width of the edit field, and the icon is cleared
    // so only the text shows.
    option.currentText = fontMetrics().elidedText(Summary(), Qt::ElideRight,
                                                  style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                                          QStyle::SC_ComboBoxEditField, this)
                                                      .width());
    option.currentIcon = {};
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace qn
