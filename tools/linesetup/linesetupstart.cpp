/*
 * Starts the setup program. It builds the Qt application and uses a named mutex to keep to one
 * instance. It builds the setup window with its hub, sound output, accounts file and media folder,
 * and publishes a marker so a later start can reach that window. It then runs the event loop until
 * the window closes or a termination signal posts a quit.
 */
#include "tools/linesetup/linesetupstart.h"

#include "foundation/files/folders.h"
#include "linehub/accounts.h"
#include "platform/system/messagepump.h"
#include "platform/processes/namedmutex.h"
#include "platform/processes/programregistry.h"
#include "platform/processes/terminationsignal.h"
#include "tools/linesetup/setupfrm.h"
#include "tools/linesetup/setuphub.h"
#include "uikit/app/applicationtitle.h"
#include "uikit/app/guistartup.h"
#include "uikit/sound/soundoutput.h"

#include <QApplication>

namespace qn {

int RunLinesetup(int argc, char** argv)
{
    TGuiStartup::PreferX11();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("linesetup"));
    SetApplicationTitle(QStringLiteral("TAPI einstellen"));

    TNamedMutex mutex(kLinesetupMutex);
    // A held mutex means another instance is running: its window is brought forward and this start
    // ends with 0 without building a window of its own.
    if (!mutex.tryLock()) {
        ProgramRegistry::activateFirst(TSetupFrm::WindowClass(), 2000);
        return 0;
    }

    TGuiStartup startup;
    TTerminationSignal termination;
    // The signal only posts a quit to the event loop, so exec returns normally and the local
    // window and marker are torn down as usual.
    QObject::connect(&termination, &TTerminationSignal::Received, &app, [] { PostQuit(0); });

    TSetupFormOptions options;
    options.hub = MakeSetupHub();
    options.sound = MachineSoundOutput();
    options.accountsFile = GetClientRoot() + QStringLiteral("TAPI/Setup/") + TAccounts::FileName();
    options.mediaFolder = GetTempFolder();
    TSetupFrm window(std::move(options));

    // The running window's own marker, through which a second start brings it forward.
    TProgramMarker marker(TSetupFrm::WindowClass());
    QObject::connect(&marker, &TProgramMarker::activateRequested, &window, &TSetupFrm::Activate);
    QObject::connect(&marker, &TProgramMarker::closeRequested, &window, &QWidget::close);
    // Published only after both signals are connected, so any request the marker passes on already
    // reaches the window.
    marker.publish();

    window.show();
    return QApplication::exec();
}

} // namespace qn
