/*
 * Sets up the Qt application for the relauncher, shows its single window with the action from the
 * command line, and runs the event loop until that window is closed.
 */
#include "tools/relauncher/relauncherstart.h"

#include "tools/relauncher/relauncherform.h"
#include "uikit/app/applicationtitle.h"
#include "uikit/app/guistartup.h"

#include <QApplication>

namespace qn {

void NameRelauncherApplication()
{
    QApplication::setApplicationName(QStringLiteral("relauncher"));
    SetApplicationTitle(QStringLiteral("TAPI Service Start-Stop"));
}

int RunRelauncher(int argc, char** argv)
{
    // Called before the QApplication exists, since Qt chooses its platform plugin when the
    // application is constructed.
    TGuiStartup::PreferX11();
    QApplication app(argc, argv);
    NameRelauncherApplication();
    TGuiStartup startup({.carryMarker = false});
    // mid(1) drops the program path, so the first real argument is at index 0.
    TForm1 form(ActionFromArguments(QApplication::arguments().mid(1)));
    form.show();
    const int result = QApplication::exec();
    // A nonzero event-loop result wins; otherwise the form's code is returned, which is 1 after a
    // failed command-line step.
    return result != 0 ? result : form.ExitCode();
}

} // namespace qn
