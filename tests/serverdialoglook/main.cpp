// Shows the server dialog as a program would, for a look at it under a real X server:
//   qn_serverdialoglook [list]   a discovered server stands in for a discovery answer (nothing is
//                                sent); "list" drops the list down. Ends when the dialog closes.
#include "uikit/app/guistartup.h"
#include "uikit/serverdialog/serverdlg.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("QN-Tapi"));
    qn::TGuiStartupOptions options;
    options.carryMarker = false;
    qn::TGuiStartup startup(options);

    qn::TServerDlg dialog(QStringLiteral("srv-buero"), 0, false);
    dialog.TakeDiscoveryAnswer(QStringLiteral("49263"), QStringLiteral("srv-zentrale"), QStringLiteral("192.168.0.10"));
    if (QApplication::arguments().value(1) == u"list")
        QTimer::singleShot(500, &dialog, [&dialog] { dialog.AddressBox()->showPopup(); });
    return dialog.exec();
}
