// Shows the server dialog as a program would, for a look at it under a real X server:
//   qn_serverdialoglook [list]   a discovered server stands in for a discovery answer (nothing is
//                                sent); "list" drops the list down. Ends when the dialog closes.
//   qn_serverdialoglook splash   a program window and the connection's "connected" splash.
//   qn_serverdialoglook lost     the same, then the connection is lost: the window greyed under
//                                the dialog in restart wording. Nothing is restarted.
#include "dataclient/io.h"
#include "ipc/sessionid.h"
#include "uikit/app/applicationtitle.h"
#include "uikit/app/guistartup.h"
#include "uikit/connection/connectionui.h"
#include "uikit/serverdialog/serverdlg.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

int ShowDialog(bool dropDown)
{
    qn::TServerDlg dialog(QStringLiteral("srv-buero"), 0, false);
    dialog.TakeDiscoveryAnswer(QStringLiteral("49263"), QStringLiteral("srv-zentrale"), QStringLiteral("192.168.0.10"));
    if (dropDown)
        QTimer::singleShot(500, &dialog, [&dialog] { dialog.AddressBox()->showPopup(); });
    return dialog.exec();
}

// A colourful program window for the overlay to grey.
QWidget* MakeProgramWindow()
{
    auto* window = new QWidget;
    window->setWindowTitle(QStringLiteral("TAPI Wählen"));
    window->setGeometry(60, 60, 560, 380);
    auto* layout = new QVBoxLayout(window);
    auto* number = new QLineEdit(QStringLiteral("0221 4711 0815"));
    layout->addWidget(number);
    auto* dial = new QPushButton(QStringLiteral("Wählen"));
    dial->setStyleSheet(QStringLiteral("background: #2e7d32; color: white; font-weight: bold; padding: 8px"));
    layout->addWidget(dial);
    auto* journal = new QGroupBox(QStringLiteral("Anrufliste"));
    auto* journalLayout = new QVBoxLayout(journal);
    auto* list = new QListWidget;
    for (const char* row : {"09:14  Müller GmbH  0221 123456", "10:02  Schäfer  0170 9876543", "11:47  Unbekannt"})
        list->addItem(QString::fromUtf8(row));
    list->setStyleSheet(QStringLiteral("background: #fff3c4"));
    journalLayout->addWidget(list);
    layout->addWidget(journal);
    auto* state = new QLabel(QStringLiteral("Leitung 1: frei"));
    state->setStyleSheet(QStringLiteral("color: #c62828; font-size: 14pt"));
    layout->addWidget(state);
    return window;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    qn::SetApplicationTitle(QStringLiteral("QN-Tapi"));
    qn::TGuiStartupOptions options;
    options.carryMarker = false;
    qn::TGuiStartup startup(options);

    const QString role = QApplication::arguments().value(1);
    if (role != u"splash" && role != u"lost")
        return ShowDialog(role == u"list");

    std::unique_ptr<QWidget> window(MakeProgramWindow());
    window->show();
    qn::TIOOptions ioOptions;
    ioOptions.sessionId = qn::SessionId::NewId();
    ioOptions.programFileName = QStringLiteral("no-such-program"); // no datagate: host and port only
    ioOptions.keepAliveMs = 0;
    ioOptions.startProcess = [](const QString&, const QStringList&) { return qint64(0); };
    qn::TIO io(ioOptions);
    io.Open(false, QStringLiteral("srv-buero"), {}, {}, {}, QStringLiteral("49263"));
    qn::TConnectionUi ui(io, window.get());
    QTimer::singleShot(300, &app, [&io] { io.SetState(qn::csConnected); });
    if (role == u"lost")
        QTimer::singleShot(900, &app, [&io] { io.NotifyProgress(1); });
    const int result = QApplication::exec();
    io.SetRestartFlag(false);
    return result;
}
