#include "tools/relauncher/relauncherstart.h"

#include "tools/relauncher/relauncherform.h"
#include "uikit/app/guistartup.h"

#include <QApplication>

namespace qn {

int RunRelauncher(int argc, char** argv)
{
    TGuiStartup::PreferX11();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("relauncher"));
    TGuiStartup startup({.carryMarker = false});
    TForm1 form(ActionFromArguments(QApplication::arguments().mid(1)));
    form.show();
    const int result = QApplication::exec();
    return result != 0 ? result : form.ExitCode();
}

} // namespace qn
