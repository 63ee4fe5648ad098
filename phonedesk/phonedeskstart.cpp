/*
 * Starts the phone dialling program, guarded by an instance lock. A second start forwards its
 * number to the running instance and exits. Otherwise RunPhonedesk builds the application, message
 * client, shell launcher and datagate connection, and passes them to the TTapiClient2 window
 * through TTapiClientOptions. It then runs the event loop and tears everything down in a fixed
 * order, scheduling a restart if the window requested one.
 */
#include "phonedesk/phonedeskstart.h"

#include "foundation/files/folders.h"
#include "dataclient/initconnection.h"
#include "phonedesk/hublink.h"
#include "phonedesk/tapiclient2.h"
#include "platform/processes/instancelock.h"
#include "platform/processes/processlauncher.h"
#include "platform/processes/shelllauncher.h"
#include "platform/processes/suitecloser.h"
#include "platform/processes/terminationsignal.h"
#include "platform/system/messagepump.h"
#include "ipc/hubprotocol.h"
#include "ipc/messageclient.h"
#include "uikit/app/applicationtitle.h"
#include "uikit/app/guistartup.h"
#include "uikit/dialogs/messageboxes.h"
#include "uikit/editmenu/contextmenus.h"
#include "uikit/sound/soundoutput.h"

#include <QApplication>
#include <QFileInfo>

namespace qn {

QString PhonedeskVersion()
{
#ifdef QN_VERSION
    // The version text is fixed at build time through QN_VERSION; without it the text is empty.
    return QStringLiteral(QN_VERSION);
#else
    return {};
#endif
}

void SendShowToRunningInstance(const QString& number)
{
    TMessageClient client;
    // Without a registered client nothing is sent, and the second start ends silently.
    if (!client.IsRegistered())
        return;
    IMessageData request = client.NewMessage();
    // The number of the second start goes along, so the running window shows it.
    if (!number.isEmpty())
        request.Data().WriteString(hub::value::Number, number);
    IMessageData reply;
    client.SendCommand(request, reply, -1, hub::command::ShowNumber);
}

QString NumberFromArgs(const QStringList& arguments)
{
    const QString number = arguments.value(0).trimmed();
    if (number.isEmpty())
        return {};
    // For example, "030 123", "Praxis", "Nord2" and "" give "030 123 Praxis Nord": digits are
    // removed from the three name parts only.
    const QString names = arguments.value(1).trimmed() + u' ' + arguments.value(2).trimmed() + u' '
                        + arguments.value(3).trimmed();
    QString text = number + u' ';
    for (QChar c : names) {
        if (!c.isDigit())
            text += c;
    }
    return text.trimmed();
}

namespace {

void StartLinesetup(IShellLauncher& launcher)
{
    const QString program = GetProgramFolder() + QStringLiteral("linesetup");
    QString error;
    // A missing or non-executable file and a failed start show the same message.
    if (!QFileInfo(program).isExecutable() || !launcher.StartProgram(program, {}, &error))
        ShowMessageBox(QStringLiteral("Das Einstellungsprogramm <b>linesetup</b> konnte nicht gestartet werden."));
}

} // namespace

std::unique_ptr<TIO> OpenDataConnection(TIOOptions options)
{
    auto connection = std::make_unique<TIO>(std::move(options));
    connection->SetFailureHandler([](const QString& html) { ShowMessageBox(html); });
    // A failed open is only logged. The connection is returned anyway, and its later failures
    // appear as message boxes.
    if (!InitConnection(*connection, false, true, {}, {}))
        qWarning("phonedesk: no datagate connection: %s", qUtf8Printable(connection->LastOpenError()));
    return connection;
}

int RunPhonedesk(int argc, char** argv)
{
    TGuiStartup::PreferX11();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("phonedesk"));
    SetApplicationTitle(QStringLiteral("TAPI Wählen"));
    // The loop ends only through an explicit quit, not when the last window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    QStringList arguments = QApplication::arguments().mid(1);

    auto instanceLock = std::make_unique<TInstanceLock>(kPhonedeskMutex);
    // When the first argument is DEBUG, a second instance runs even though the lock is held.
    if (!instanceLock->TryLock() && arguments.value(0) != u"DEBUG") {
        TGuiStartup startup({.carryMarker = false});
        SendShowToRunningInstance(arguments.value(0).trimmed());
        return 0;
    }
    // DEBUG is removed only from the list used to read the number; options.arguments below still
    // contains it.
    if (arguments.value(0) == u"DEBUG")
        arguments.removeFirst();

    TGuiStartup startup;
    // A session's end sends SIGTERM: the window's close step runs and the program ends the
    // normal way below; before the window stands, the loop ends as soon as it runs.
    std::unique_ptr<TTapiClient2> window;
    TTerminationSignal termination;
    // The lambda captures window by reference, so it sees the window once the window has been
    // built.
    QObject::connect(&termination, &TTerminationSignal::Received, &app, [&window] {
        if (window)
            window->EndSession();
        else
            PostQuit(0);
    });
    // Every text field gets the German owner-drawn edit menu.
    TContextMenus contextMenus;
    auto client = std::make_unique<TMessageClient>();
    // A closing message client ends the start with exit code 1 before any window exists.
    if (client->Closing())
        return 1;
    TSuiteCloser closer;
    std::shared_ptr<IShellLauncher> launcher = SystemShellLauncher();

    // The call journal reads through the program's own datagate, in direct file mode.
    std::unique_ptr<TIO> dataConnection = OpenDataConnection();

    TTapiClientOptions options;
    options.hub = MakeHubClientLink(std::move(client));
    // The window gets a raw pointer, so it must be destroyed before dataConnection, as the
    // teardown below does.
    options.dataConnection = dataConnection.get();
    options.version = PhonedeskVersion();
    options.closeAll = [&closer] { closer.Start(); };
    // The lambda holds its own copy of the shared launcher.
    options.startSetup = [launcher] { StartLinesetup(*launcher); };
    options.launcher = launcher;
    options.sound = MachineSoundOutput();
    options.arguments = QApplication::arguments().mid(1);
    window = std::make_unique<TTapiClient2>(std::move(options));
    window->show();
    const QString number = NumberFromArgs(arguments);
    if (!number.isEmpty())
        window->ShowWithNumber(number);

    const int result = QApplication::exec();
    // A restart starts the program again, without arguments, once the lock is released.
    if (window->RestartRequested()) {
        StartWhenLockFree(kPhonedeskMutex,
                          [program = QApplication::applicationFilePath()] { return ProcessLauncher::start(program, {}); });
    }
    window.reset();
    dataConnection.reset(); // stops phonedesk's datagate
    closer.Stop();
    instanceLock.reset();
    return result;
}

} // namespace qn
