#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;

namespace qn {

class ToxPopupMenu;
class TTextoxPopupMenu;

// The one place context menus come from: an application-wide event filter that answers the
// context event of a widget with the owner-drawn menu given for it, and that of any text
// field without one with the shared German edit menu, so Qt's own (English) field menu never
// shows. A field with a menu of its own says so by its context menu policy (anything but the
// default) and keeps its right click.
class TContextMenus : public QObject {
    Q_OBJECT

public:
    // Installs itself on the application; removed again when destroyed.
    TContextMenus();
    ~TContextMenus() override;

    // The menu for the widget (none: back to the default). The menu is not owned.
    void SetPopupMenu(QWidget* widget, ToxPopupMenu* menu);
    // The shared edit menu of text fields.
    TTextoxPopupMenu& EditMenu();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QHash<QWidget*, QPointer<ToxPopupMenu>> m_menus;
    std::unique_ptr<TTextoxPopupMenu> m_editMenu;
};

} // namespace qn
