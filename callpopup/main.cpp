// callpopup: pops up every new call and message in a small window at the top right.
#include "callpopup/callpopupprogram.h"
#include "foundation/files/folders.h"
#include "foundation/ini/usermode.h"
#include "platform/system/messagepump.h"
#include "platform/processes/namedmutex.h"
#include "platform/processes/terminationsignal.h"
#include "uikit/app/guistartup.h"
#include "uikit/editmenu/contextmenus.h"

#include <QApplication>

using namespace qn;

int main(int argc, char** argv)
{
    TGuiStartup::PreferX11();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    TNamedMutex instance(QStringLiteral("{6899EBC8-593E-4137-9CA2-E13E8365CC39}"));
    if (!instance.tryLock())
        return 0; // another callpopup runs, or none can: end without a word

    // The notifier's own settings (its hide time) live in the client root's setup folder.
    SetUserModeFolder(GetClientRoot() + QStringLiteral("TAPI/Setup/"));
    TGuiStartup startup;
    // Every text field gets the German owner-drawn edit menu.
    TContextMenus contextMenus;
    TTerminationSignal termination;
    QObject::connect(&termination, &TTerminationSignal::Received, &app, [] { PostQuit(0); });

    TCallpopupProgram program({});
    return QApplication::exec();
}
