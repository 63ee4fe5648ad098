/*
 * Answers every widget context-menu event from one application-wide filter. The receiver is mapped
 * to its text field, so a text edit's viewport stands for the edit. The menu registered for that
 * widget is used, or else the lazily built shared edit menu for a field that keeps the default
 * policy. The menu is then aimed at the target and popped up at the event's global position.
 * Registered entries are dropped when their widget is destroyed.
 */
#include "uikit/editmenu/contextmenus.h"

#include "uikit/editmenu/editpopupmenu.h"
#include "uikit/editmenu/edittarget.h"

#include <QContextMenuEvent>
#include <QCoreApplication>

namespace qn {

TContextMenus::TContextMenus()
{
    QCoreApplication::instance()->installEventFilter(this);
}

TContextMenus::~TContextMenus()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void TContextMenus::SetPopupMenu(QWidget* widget, ToxPopupMenu* menu)
{
    if (!menu) {
        m_menus.remove(widget);
        return;
    }
    // The destroyed connection is made only on a widget's first registration, so registering it
    // again does not stack handlers.
    if (!m_menus.contains(widget))
        connect(widget, &QObject::destroyed, this, [this, widget] { m_menus.remove(widget); });
    m_menus.insert(widget, menu);
}

TTextoxPopupMenu& TContextMenus::EditMenu()
{
    if (!m_editMenu)
        m_editMenu = std::make_unique<TTextoxPopupMenu>();
    return *m_editMenu;
}

bool TContextMenus::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ContextMenu || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    QWidget* field = TextFieldOf(widget);
    QWidget* target = field ? field : widget;
    ToxPopupMenu* menu = m_menus.value(target);
    // A field whose menu is its own (custom, actions, none) keeps its right click.
    if (!menu && field && field->contextMenuPolicy() == Qt::DefaultContextMenu)
        menu = &EditMenu();
    if (!menu)
        return false;
    menu->SetPopupComponent(target);
    menu->Popup(static_cast<QContextMenuEvent*>(event)->globalPos());
    // Returning true consumes the event, so the widget's own context handling never runs.
    return true;
}

} // namespace qn
