// Helper program of the multi-program tests. Roles:
//   qn_testapp hub                 serves the hub; prints "READY" and "HANDLED <command> <client>";
//                                  ends on "quit" or when stdin closes
//   qn_testapp client [tries delay] registers; prints "REGISTERED <id>" and one "MSG ..." line per
//                                  delivered message; takes commands on stdin:
//                                  "send <command> <request number> <number> [<length>]" (the
//                                  number padded with "0" to that length; "SENT <id> <ms waited>"),
//                                  "unregister", "quit"
//   qn_testapp marker <class>      a suite program: carries a marker of that window class, prints
//                                  "READY" and ends when asked to close
//   qn_testapp restart <lock> <log> takes the single-instance lock and adds "LOCKED <pid>" or
//                                  "BUSY <pid>" to the log; the first run has its data connection
//                                  restart the program and ends a second later, holding the lock
//                                  until then
//   qn_testapp datagate hang|stall|die|mute <start token> <session>
//                                  a datagate that says its hello and then answers nothing:
//                                  it hangs (ending itself after a minute), stalls (serves its
//                                  control and data pipes but answers no request, as a hung
//                                  datagate; ends itself after a minute) or ends at once;
//                                  a mute one never says its hello (and ends itself after
//                                  a minute and a half)
#include "dataclient/io.h"
#include "ipc/datagateprotocol.h"
#include "ipc/ipcclient.h"
#include "ipc/ipcserver.h"
#include "linehub/customserver.h"
#include "platform/processes/instancelock.h"
#include "platform/system/messagepump.h"
#include "platform/processes/programregistry.h"
#include "ipc/messageclient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QStringList>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>

namespace {

std::mutex outputLock;

void say(const QString& line)
{
    std::lock_guard lock(outputLock);
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

class TestHub : public qn::TCustomServer {
public:
    ~TestHub() override { StopServer(); }
    void HandleCommand(qint32 command, const qn::IMessageData&, qint32 clientId, qn::IMessageData&) override
    {
        say(QStringLiteral("HANDLED %1 %2").arg(command).arg(clientId));
    }
};

// Calls the handler with each line of stdin; quits when the input closes.
void onInputLines(QCoreApplication& app, QObject* context, std::function<void(const QStringList& words)> handler)
{
    auto* input = new QFile(context);
    input->open(stdin, QIODevice::ReadOnly);
    auto* notifier = new QSocketNotifier(0, QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [&app, input, handler] {
        const QByteArray raw = input->readLine();
        if (raw.isEmpty())
            app.quit();
        else
            handler(QString::fromUtf8(raw).trimmed().split(u' '));
    });
}

int runHub(QCoreApplication& app)
{
    TestHub hub;
    if (!hub.Start())
        return 2;
    QObject context;
    onInputLines(app, &context, [&app](const QStringList& words) {
        if (words.value(0) == u"quit")
            app.quit();
    });
    say(QStringLiteral("READY"));
    return app.exec();
}

// One line per message: id, names in order and the values the tests look at. A long number is
// told by its length and whether it came whole.
QString describe(const qn::TStreamStorage& data, qint32 requestNumber)
{
    namespace v = qn::hub::value;
    QString number = data.ReadString(v::Number);
    if (number.size() > 64) {
        const bool whole = number.count(u'0') == number.size() - 1;
        number = QStringLiteral("<%1 characters%2>").arg(number.size()).arg(whole ? u""_qs : u", damaged"_qs);
    }
    return QStringLiteral("MSG id=%1 names=%2 Client=%3 Command=%4 Number=%5")
        .arg(requestNumber)
        .arg(data.Names().join(u','))
        .arg(data.ReadInteger(v::Client))
        .arg(data.ReadInteger(v::Command))
        .arg(number);
}

int runClient(QCoreApplication& app, const QStringList& args)
{
    qn::THubClientOptions options;
    // As long as a test waits for anything: a linehub started with it may take that long on a busy machine.
    options.registerTries = args.value(2, QStringLiteral("150")).toInt();
    options.retryDelayMs = args.value(3, QStringLiteral("100")).toInt();
    options.stopPumpMs = 0;
    qn::TMessageClient client(options);
    if (!client.IsRegistered())
        return 3;
    client.SetOnMessage([](const qn::TStreamStorage& data, qint32 requestNumber) { say(describe(data, requestNumber)); });
    say(QStringLiteral("REGISTERED %1").arg(client.ClientId()));

    QObject context;
    onInputLines(app, &context, [&](const QStringList& words) {
        if (words.value(0) == u"send") {
            qn::IMessageData request = client.NewMessage();
            const qsizetype length = words.value(4).toLongLong();
            request.Data().WriteString(qn::hub::value::Number, words.value(3).leftJustified(length, u'0'));
            qn::IMessageData reply;
            QElapsedTimer waited;
            waited.start();
            client.SendCommand(request, reply, words.value(2).toInt(), words.value(1).toInt());
            say(QStringLiteral("SENT %1 %2").arg(client.ClientId()).arg(waited.elapsed()));
        } else if (words.value(0) == u"unregister") {
            client.Unregister();
            say(QStringLiteral("UNREGISTERED"));
        } else if (words.value(0) == u"quit") {
            app.quit();
        }
    });
    return app.exec();
}

int runMarker(QCoreApplication& app, const QString& windowClass)
{
    qn::TProgramMarker marker(windowClass);
    QObject::connect(&marker, &qn::TProgramMarker::closeRequested, &app, [] { qn::PostQuit(0); });
    if (!marker.publish())
        return 2;
    say(QStringLiteral("READY"));
    return app.exec();
}

} // namespace

int runRestart(const QString& lockName, const QString& logPath)
{
    qn::TInstanceLock lock(lockName);
    QFile log(logPath);
    const bool first = !log.exists();
    const bool locked = lock.TryLock();
    if (!log.open(QIODevice::Append))
        return 1;
    log.write((locked ? "LOCKED " : "BUSY ") + QByteArray::number(QCoreApplication::applicationPid()) + '\n');
    log.close();
    if (first && locked) {
        qn::TIOOptions options;
        options.keepAliveMs = 0;
        options.instanceLock = lockName;
        qn::TIO io(options);
        io.SetRestartFlag(true);
    }
    // The rest of a program's way out, still under its lock (linehub stores its kept rows here).
    QThread::msleep(1000);
    return 0;
}

int runBrokenDatagate(const QString& behaviour, const QString& session)
{
    if (behaviour == QStringLiteral("mute")) {
        QThread::sleep(90);
        return 0;
    }
    // A stalling one takes requests before its hello, as datagate serves before it says it.
    qn::TIPCServer control, data;
    if (behaviour == QStringLiteral("stall")) {
        for (auto [server, kind] : {std::pair {&control, qn::datagate::EPipeKind::Control},
                                    std::pair {&data, qn::datagate::EPipeKind::Data}}) {
            server->SetServerName(qn::datagate::PipeName(session, kind));
            server->SetOnExecuteRequest([](const qn::IMessageData&, qn::IMessageData&) { QThread::sleep(60); });
            if (!server->Start())
                return 1;
        }
    }
    qn::IMessageData hello(QStringLiteral("1"));
    hello.Data().WriteInteger(qn::datagate::value::Command, qn::datagate::command::Hello);
    qn::TIPCClient client(qn::datagate::PipeName(session, qn::datagate::EPipeKind::Client));
    client.ExecuteRequest(hello, 5000);
    if (behaviour == QStringLiteral("hang") || behaviour == QStringLiteral("stall")) {
        QThread::sleep(60);
        std::_Exit(0); // without waiting for the requests it holds
    }
    return 0;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == u"hub")
        return runHub(app);
    if (args.value(1) == u"client")
        return runClient(app, args);
    if (args.value(1) == u"marker" && args.size() == 3)
        return runMarker(app, args[2]);
    if (args.value(1) == u"restart" && args.size() == 4)
        return runRestart(args[2], args[3]);
    if (args.value(1) == u"datagate" && args.size() == 5)
        return runBrokenDatagate(args[2], args[4]);
    std::fputs("usage: qn_testapp hub | client [tries delay] | marker <class> | restart <lock> <log> | datagate hang|stall|die|mute <token> <session>\n", stderr);
    return 1;
}
