// The road of one incoming call through the real line server: a fake router and the
// simulated line on one side, a registered client, the filed note and a local directory
// stub on the other.
#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsfield.h"
#include "datagate/engine/adsquery.h"
#include "datagate/engine/adstable.h"
#include "linehub/calls/localsetup.h"
#include "linehub/testing/directorystub.h"
#include "linehub/testing/fakerouter.h"
#include "linehub/testing/notificationrow.h"
#include "platform/lines/simulatedlinecontrol.h"
#include "platform/processes/processlauncher.h"
#include "tests/support/callnotification.h"
#include "tests/support/datagatepid.h"
#include "tests/support/heldprocess.h"
#include "tests/support/netnamespaces.h"
#include "tests/support/officeaddresses.h"
#include "tests/support/officeinstall.h"
#include "tests/support/smalldisk.h"
#include "tests/support/tempenv.h"
#include "ipc/hubprotocol.h"
#include "ipc/messageclient.h"
#include "ipc/pipeclientconnect.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <iostream>
#include <map>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

using namespace qn;
namespace value = hub::value;

// For tests that check a call's row is stored before it is announced: the first call after the
// start creates both tables, which on a loaded machine takes longer than a user's second.
const QStringList kRoomForTheFirstCall {u"QN_CALLER_TABLE_WAIT_MS=4000"_qs, u"QN_NOTIFY_WAIT_MS=4000"_qs};

// The online directory on 127.0.0.1: each request takes the next planned answer.
class TDirectory {
public:
    enum class Answer { Found, Silent, Fails };

    TDirectory()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                m_sockets.append(socket);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Serve(socket); });
            }
        });
    }
    QString Host() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    void Plan(Answer answer, const QByteArray& name = {}) { m_plan.push_back({answer, name}); }
    QList<QByteArray> requests;

private:
    void Serve(QTcpSocket* socket)
    {
        m_buffers[socket] += socket->readAll();
        if (!m_buffers[socket].contains("\r\n\r\n") || m_plan.empty())
            return;
        requests.append(m_buffers[socket].left(m_buffers[socket].indexOf("\r\n")));
        const auto [answer, name] = m_plan.front();
        m_plan.pop_front();
        if (answer == Answer::Silent)
            return; // holds the line until the caller gives up
        const QByteArray body = answer == Answer::Found
            ? "x getItemData('1', '2', '3', '10115', 'Berlin', '" + name + "', 'Hauptstr.', '5', '9')\n"
            : QByteArray("kaputt");
        socket->write((answer == Answer::Found ? "HTTP/1.0 200 OK\r\n" : "HTTP/1.0 500 Error\r\n")
                      + QByteArray("Content-Length: ") + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    std::deque<std::pair<Answer, QByteArray>> m_plan;
    QList<QPointer<QTcpSocket>> m_sockets;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

struct CallRoad : ::testing::Test {
    test::TempEnv env;
    QString clientRoot = env.path(u"documents/QN-ClientRoot/default/"_qs);
    std::unique_ptr<QProcess> linehub;
    std::unique_ptr<QProcess> pipehost;
    std::unique_ptr<TPipeClientConnect> notifierPipe; // stands where callpopup takes the rows
    std::vector<std::pair<TTransportHeader, QByteArray>> piped;
    std::unique_ptr<TMessageClient> client;
    std::vector<TStreamStorage> received;
    test::TFakeRouter router;
    TDirectory directory;
    std::unique_ptr<test::TNetworkNamespaces> namespaces; // linehub and the router apart, when set
    QStringList extraEnvironment;
    QString respectedMandants; // the mandants chosen before linehub starts, one a line
    QString output; // what linehub told on its standard output
    QString programFolder = QCoreApplication::applicationDirPath(); // linehub is started from there
    int nameWaitMs = 3000; // how long linehub waits for an online name
    bool captureErrors = false; // linehub's standard error goes to output as well
    bool waitForDatagate = true; // the start is complete once linehub's datagate is connected

    void TearDown() override
    {
        client.reset();
        notifierPipe.reset();
        for (QProcess* process : {linehub.get(), pipehost.get()}) {
            if (process && process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(5000))
                    process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    void StartPipeHost()
    {
        pipehost = std::make_unique<QProcess>();
        pipehost->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        pipehost->start(QCoreApplication::applicationDirPath() + u"/pipehost"_qs, QStringList());
        ASSERT_TRUE(pipehost->waitForStarted(5000));
        TPipeConnectOptions options;
        options.programPath = u"/nonexistent/pipehost"_qs; // never a second one
        options.startWaitMs = 0;
        notifierPipe = std::make_unique<TPipeClientConnect>(
            [this](const TTransportHeader& header, const TClientBackData*, const QString&, const QString&,
                   QByteArrayView stream) { piped.emplace_back(header, stream.toByteArray()); },
            TIdentity {}, options);
        ASSERT_TRUE(QTest::qWaitFor([&] { return notifierPipe->Connect(); }, 10000));
    }

    // Waits for the row of the call with the given caller number at the pipe host's receiver.
    std::optional<std::pair<TTransportHeader, QVariantMap>> PipedRow(const QString& number, const QByteArray& structLines)
    {
        std::optional<std::pair<TTransportHeader, QVariantMap>> found;
        (void)QTest::qWaitFor([&] {
            for (const auto& [header, stream] : piped) {
                const QList<QVariantMap> rows = test::DecodeRows(stream, structLines);
                if (rows.size() == 1 && rows.front().value(u"MSGFROM"_qs).toString() == number)
                    found = std::make_pair(header, rows.front());
            }
            return found.has_value();
        }, 10000);
        return found;
    }

    bool RouterListens(quint16 port = 0)
    {
        if (!namespaces)
            return router.Listen(port);
        bool listens = false;
        return namespaces->InServerNamespace(
                   [&] { listens = router.Listen(port, QHostAddress(test::TNetworkNamespaces::ServerAddress())); })
            && listens;
    }

    QString RouterHost() const
    {
        return namespaces ? test::TNetworkNamespaces::ServerAddress() : u"127.0.0.1"_qs;
    }

    bool WaitForOutput(const QString& text, int timeoutMs = 10000)
    {
        return QTest::qWaitFor([&] { return output.contains(text); }, timeoutMs);
    }

    // Starts linehub with the test's settings; the router and the pipe host are there already.
    void LaunchLinehub()
    {
        linehub = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QN_ROUTER_RETRY_MS"_qs, u"20"_qs);
        environment.insert(u"QN_START_NOTIFIER"_qs, u"0"_qs);
        environment.insert(u"QN_SIMULATED_LINE_CONTROL"_qs, u"1"_qs);
        environment.insert(u"QN_CALLER_NAME_WAIT_MS"_qs, QString::number(nameWaitMs));
        environment.insert(u"QN_LOOKUP_TIMEOUT_MS"_qs, QString::number(nameWaitMs * 3));
        environment.insert(u"QN_SIMULATED_AREA_CODE"_qs, u"731"_qs);
        for (const QString& entry : extraEnvironment)
            environment.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        linehub->setProcessEnvironment(environment);
        linehub->setProcessChannelMode(captureErrors ? QProcess::MergedChannels : QProcess::ForwardedErrorChannel);
        QObject::connect(linehub.get(), &QProcess::readyReadStandardOutput,
                         [this] { output += QString::fromLocal8Bit(linehub->readAllStandardOutput()); });
        const QString program = programFolder + u"/linehub"_qs;
        if (namespaces)
            linehub->start(namespaces->Launcher(), namespaces->LauncherArguments(program));
        else
            linehub->start(program, QStringList());
        ASSERT_TRUE(linehub->waitForStarted(5000));
    }

    // linehub ends without a word, as in a power cut, and starts again.
    void KillAndRestartLinehub(const std::function<void()>& whileDown = {})
    {
        ASSERT_EQ(::kill(static_cast<pid_t>(linehub->processId()), SIGKILL), 0);
        ASSERT_TRUE(linehub->waitForFinished(10000));
        client.reset();
        router.DropClient();
        if (whileDown)
            whileDown();
        LaunchLinehub();
        ASSERT_TRUE(router.WaitForClient(20000));
    }

    void StartLinehub(const QStringList& rules, const QString& lookupHost, int nameWait = 3000, bool fromRouter = true)
    {
        nameWaitMs = nameWait;
        StartPipeHost();
        ASSERT_TRUE(RouterListens());
        TLocalSetup setup(clientRoot);
        setup.UseFritzAsInline = fromRouter;
        setup.FritzHost = RouterHost();
        setup.FritzPort = router.Port();
        setup.ExtraSet = rules;
        setup.LookupHost = lookupHost;
        setup.RespectedMandants = respectedMandants;
        ASSERT_TRUE(setup.Save());

        LaunchLinehub();
        RegisterClient();
        if (fromRouter) {
            ASSERT_TRUE(router.WaitForClient(10000));
        }
        // linehub serves before its datagate runs; calls of that time get their rows later.
        if (waitForDatagate) {
            ASSERT_TRUE(WaitForOutput(u"Datenverbindung über datagate hergestellt"_qs, 60000)) << output.toStdString();
        }
    }

    // The test's client at the hub, registered.
    void RegisterClient()
    {
        THubClientOptions options;
        options.registerTries = 200;
        options.retryDelayMs = 50;
        options.exeName = u"/test/client"_qs;
        client = std::make_unique<TMessageClient>(options);
        client->SetOnMessage([this](const TStreamStorage& data, qint32) { received.push_back(data); });
        ASSERT_TRUE(client->IsRegistered());
    }

    // linehub in a program folder of the test's own, whose datagate the test puts in place.
    void OwnProgramFolder()
    {
        programFolder = env.path(u"bin"_qs);
        ASSERT_TRUE(QDir().mkpath(programFolder));
        const QString built = QCoreApplication::applicationDirPath() + u"/linehub"_qs;
        const QString own = programFolder + u"/linehub"_qs;
        // Linked where the build lies on the same file system: a copy takes far longer.
        if (::link(QFile::encodeName(built).constData(), QFile::encodeName(own).constData()) != 0) {
            ASSERT_TRUE(QFile::copy(built, own));
        }
    }

    enum class Datagate { None, Real, HangsAfterHello, StallsAfterHello, DiesAfterHello, Mute };

    static QByteArray KindName(Datagate kind)
    {
        switch (kind) {
        case Datagate::Real: return "real";
        case Datagate::HangsAfterHello: return "hang";
        case Datagate::StallsAfterHello: return "stall";
        case Datagate::DiesAfterHello: return "die";
        case Datagate::Mute: return "mute";
        default: return "none";
        }
    }

    // The datagate of the own program folder; every start is noted with its kind and pid.
    void PutDatagate(Datagate kind)
    {
        const QString path = programFolder + u"/datagate"_qs;
        QFile::remove(path);
        if (kind == Datagate::None)
            return;
        const QByteArray bin = QFile::encodeName(QCoreApplication::applicationDirPath());
        const QByteArray program = kind == Datagate::Real
            ? QByteArray("'" + bin + "/datagate'")
            : QByteArray("'" + bin + "/qn_testapp' datagate " + KindName(kind));
        QFile script(path);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho " + KindName(kind) + " $$ >> '" + QFile::encodeName(StartsLog()) + "'\nexec "
                     + program + " \"$@\"\n");
        script.close();
        ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QString StartsLog() const { return env.path(u"datagate-starts"_qs); }
    // The pids of the datagates of that kind started so far, in their order.
    QList<qint64> Starts(Datagate kind) const
    {
        QList<qint64> pids;
        QFile log(StartsLog());
        if (!log.open(QIODevice::ReadOnly))
            return pids;
        const QByteArray prefix = KindName(kind) + ' ';
        for (const QByteArray& line : log.readAll().split('\n')) {
            if (line.startsWith(prefix))
                pids.append(line.mid(prefix.size()).toLongLong());
        }
        return pids;
    }
    qsizetype AllStarts() const
    {
        qsizetype count = 0;
        for (const Datagate kind : {Datagate::Real, Datagate::HangsAfterHello, Datagate::StallsAfterHello,
                                    Datagate::DiesAfterHello, Datagate::Mute})
            count += Starts(kind).size();
        return count;
    }

    // The notes filed below a root's note folder.
    static QStringList NotesBelow(const QString& folder)
    {
        QStringList notes;
        QDirIterator it(folder, {u"*.EML"_qs}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            notes.append(it.next().mid(folder.size()));
        notes.sort();
        return notes;
    }
    QStringList LocalNotes() const { return NotesBelow(clientRoot + u"inbox/files/"_qs); }
    QStringList ServerNotes() const
    {
        return NotesBelow(env.path(u"documents/QN-ServerRoot/default/All/email/inbox/files/"_qs));
    }

    // The callers of the stored rows, in the order they were stored.
    QStringList StoredCallers() const
    {
        QStringList callers;
        for (const QVariantMap& row : StoredRows())
            callers.append(row.value(u"MSGFROM"_qs).toString());
        return callers;
    }

    static bool IsNotification(const TStreamStorage& data) { return test::IsCallNotification(data); }

    std::vector<TStreamStorage> Notifications() const
    {
        std::vector<TStreamStorage> found;
        for (const TStreamStorage& data : received) {
            if (IsNotification(data))
                found.push_back(data);
        }
        return found;
    }

    // Rings from the router and waits for the call's notification.
    std::optional<TStreamStorage> Ring(const QByteArray& caller, const QByteArray& local = "98765", int waitMs = 10000)
    {
        const size_t before = Notifications().size();
        if (!router.Send("13.12.26 10:00:00;RING;0;" + caller + ";" + local + ";SIP0;\r\n")) {
            ADD_FAILURE() << "router line not sent";
            return std::nullopt;
        }
        if (!QTest::qWaitFor([&] { return Notifications().size() > before; }, waitMs))
            return std::nullopt;
        return Notifications().back();
    }

    // The rows of the message table as linehub's datagate stored them.
    QList<QVariantMap> StoredRows() const
    {
        QList<QVariantMap> rows;
        const QString folder = env.path(u"documents/QN-ServerRoot/default/All/email/inbox/"_qs);
        if (!QFile::exists(folder + TAdsConnection::DatabaseFileName()))
            return rows; // no datagate has stored anything yet
        TAdsConnection connection;
        connection.SetConnectPath(folder);
        try {
            connection.Connect();
            TAdsQuery query(&connection);
            query.SetSQL(u"Select ID,MSGTYPE,MSGFROM,ANAME,FileName,FILEDATAPATH from msgsys_g001 order by ID"_qs);
            query.Open();
            for (query.First(); !query.Eof(); query.Next()) {
                QVariantMap row;
                for (int i = 0; i < query.FieldCount(); ++i)
                    row.insert(query.Fields(i).FieldName().toUpper(), query.Fields(i).Value());
                rows.append(row);
            }
        } catch (const std::exception& e) {
            if (!QString::fromUtf8(e.what()).contains(u"no such table"_qs)) // none stored yet
                ADD_FAILURE() << e.what();
        }
        return rows;
    }

    // The stored row of the call from that number; it must be there when the clients hear of it.
    std::optional<QVariantMap> StoredRow(const QString& number) const
    {
        for (const QVariantMap& row : StoredRows()) {
            if (row.value(u"MSGFROM"_qs).toString() == number)
                return row;
        }
        return std::nullopt;
    }

    static QVariantMap Row(const TStreamStorage& notification)
    {
        const QList<QVariantMap> rows =
            test::DecodeRows(notification.ReadStream(value::DataSet), notification.ReadStream(value::Struct));
        return rows.size() == 1 ? rows.front() : QVariantMap();
    }

    QString NotePath(const QVariantMap& row) const
    {
        return clientRoot + u"inbox/files/"_qs + row.value(u"FILEDATAPATH"_qs).toString().replace(u'\\', u'/')
            + row.value(u"FileName"_qs).toString();
    }

    // The note as Python's email package reads it.
    static QJsonObject ParsedByPython(const QString& path)
    {
        static const char* script = R"py(
import email, json, sys
from email import policy
raw = open(sys.argv[1], 'rb').read()
msg = email.message_from_bytes(raw, policy=policy.compat32)
def text(name):
    value = msg[name]
    return None if value is None else str(email.header.make_header(email.header.decode_header(value)))
own = [k for k, v in msg.items() if k.upper().startswith('X-LU.MO-')]
html = [p.get_payload(decode=True).decode(p.get_content_charset() or 'utf-8')
        for p in msg.walk() if p.get_content_type() == 'text/html']
print(json.dumps({'from': text('From'), 'to': text('To'), 'subject': text('Subject'),
                  'type': msg.get_content_type(), 'own': own,
                  'uid': msg['X-LU.MO-UID'], 'html': html, 'defects': len(msg.defects)}))
)py";
        QProcess python;
        python.start(u"python3"_qs, {u"-c"_qs, QString::fromUtf8(script), path});
        // Python's start alone can take seconds on a loaded machine; the wait ends when it does.
        if (!python.waitForFinished(60000) || python.exitCode() != 0)
            return {};
        return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    }

    // The first device of linehub's simulated line, once it answers; empty when it never does.
    static QString OpenSimulatedLine()
    {
        std::optional<QString> lines;
        if (!QTest::qWaitFor([&] {
                lines = TSimulatedLineControl::Request(u"OPEN"_qs);
                return lines && !lines->isEmpty();
            }, 10000))
            return QString();
        return lines->split(u'\n').first().trimmed();
    }

    // An office mandant: the folder with its "SYS.UID" and an "Adressen" table that fill fills.
    static void CreateMandant(const QString& folder, const QByteArray& uid, const std::function<void(TAdsConnection&)>& fill)
    {
        QDir().mkpath(folder);
        QFile file(folder + u"/SYS.UID"_qs);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(uid);
        file.close();
        TAdsConnection connection;
        connection.SetConnectPath(folder);
        connection.Connect();
        test::CreateAddressTable(connection);
        fill(connection);
    }

    // Addresses 1 to count in one statement: "Kunde<i>" in Ulm, phone 0731<1000000 + i>.
    static void AddCustomers(TAdsConnection& connection, int count)
    {
        TAdsTransaction transaction(connection);
        connection.Execute(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO Adressen (NName, Ort, IX) SELECT 'Kunde' || i, 'Ulm', "
                           "'0731' || (1000000 + i) || ' kunde' || i || '@ulm.de' FROM n"_qs,
                           {count});
        transaction.Commit();
    }

    // Rows and highest id of the caller-name table as linehub's datagate keeps it; -1 before
    // it exists.
    std::pair<qint64, qint64> CallerNameRows() const
    {
        const QString folder = env.path(u"documents/QN-ServerRoot/default/All/TAPI/LocalRoot/"_qs);
        if (!QFile::exists(folder + TAdsConnection::DatabaseFileName()))
            return {-1, -1};
        try {
            TAdsConnection connection;
            connection.SetConnectPath(folder);
            connection.Connect();
            TAdsQuery query(&connection);
            query.SetSQL(u"Select count(*) as N, max(ID) as M from CallerNames"_qs);
            query.Open();
            return {query.Fields(0).Value().toLongLong(), query.Fields(1).Value().toLongLong()};
        } catch (const std::exception&) {
            return {-1, -1};
        }
    }

    qint64 RebuildCallerNames();
    void StartWithThreeNamedCustomers(const QString& mandant);

    // linehub with one call stored from 0301111, started again after a kill with a call left by
    // the earlier run: one whose note lies where the server takes no notes, first in line.
    void StartWithARefusedCallWaiting()
    {
        StartLinehub({}, QString());
        ASSERT_TRUE(Ring("0301111"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return StoredCallers().size() == 1; }, 20000));
        KillAndRestartLinehub([&] { LeaveRefusedCall(); });
    }
    void LeaveRefusedCall()
    {
        ASSERT_TRUE(QDir().mkpath(env.path(u"outside"_qs)));
        ASSERT_TRUE(QFile::copy(clientRoot + u"inbox/files/"_qs + LocalNotes().front(), env.path(u"outside/AUSSEN.EML"_qs)));
        QFile waiting(clientRoot + u"inbox/pending/000000000000001-000000.call"_qs);
        ASSERT_TRUE(waiting.open(QIODevice::WriteOnly));
        waiting.write(R"({"FILEDATAPATH":"..\\..\\..\\..\\..\\outside\\","FileName":"AUSSEN.EML",)"
                      R"("Caller":"0309999","Named":true,"ANAME":"","MANDANT":0,"ADRESSID":""})");
    }

    // What the client heard, and when on the test's clock.
    QElapsedTimer clock;
    std::vector<std::pair<TStreamStorage, qint64>> timed;
    void TimeWhatIsHeard()
    {
        clock.start();
        client->SetOnMessage([this](const TStreamStorage& data, qint32) {
            received.push_back(data);
            timed.emplace_back(data, clock.elapsed());
        });
    }
    // When the router's event or the notification of the call from the number was heard.
    std::optional<qint64> HeardAt(const QString& number, bool notification) const
    {
        for (const auto& [data, at] : timed) {
            const bool routerEvent =
                data.ReadBoolean(value::FritzData) && data.ReadString(value::FritzRemoteNumber) == number;
            const bool told = IsNotification(data) && data.ReadString(value::CallFrom) == number;
            if (notification ? told : routerEvent)
                return at;
        }
        return std::nullopt;
    }
    // The callers of the notifications heard, in their order.
    QStringList NotifiedCallers() const
    {
        QStringList callers;
        for (const TStreamStorage& data : Notifications())
            callers.append(data.ReadString(value::CallFrom));
        return callers;
    }
    // The CPU time the process used so far, in ms.
    static qint64 CpuMs(qint64 pid)
    {
        QFile stat(u"/proc/%1/stat"_qs.arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
        const qint64 ticks = fields.value(11).toLongLong() + fields.value(12).toLongLong();
        return ticks * 1000 / ::sysconf(_SC_CLK_TCK);
    }

    // The name a line call from the number is announced with.
    QString NameOfLineCall(const QString& device, const QString& number)
    {
        const size_t before = Notifications().size();
        if (!TSimulatedLineControl::Request(u"RING\t"_qs + device + u"\t"_qs + number))
            return u"(no ring)"_qs;
        if (!QTest::qWaitFor([&] { return Notifications().size() > before; }, 10000))
            return u"(no notification)"_qs;
        return Row(Notifications().back()).value(u"ANAME"_qs).toString();
    }

    // A quoted header value as the text it stands for.
    static QString Unquoted(QString text)
    {
        if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
            text = text.mid(1, text.size() - 2).replace(u"\\\""_qs, u"\""_qs).replace(u"\\\\"_qs, u"\\"_qs);
        return text;
    }
};

TEST_F(CallRoad, RouterRingIsFiledAndAnnouncedToEveryClient)
{
    extraEnvironment = kRoomForTheFirstCall;
    StartLinehub({}, QString());
    QElapsedTimer elapsed;
    elapsed.start();
    const std::optional<TStreamStorage> notification = Ring("0301234567");
    ASSERT_TRUE(notification);
    EXPECT_LT(elapsed.elapsed(), 5000);

    // The default account has no sound: an empty text is not stored in the hub's message.
    EXPECT_EQ(notification->Names(),
              (QStringList{value::NoName, value::CallTo, value::CallFrom, value::MessageTyp, value::DataSet,
                           value::Struct, value::Source, value::Signal, value::HTMLNotifier, value::AccountName,
                           value::Dest}));
    EXPECT_FALSE(notification->ReadBoolean(value::NoName));
    EXPECT_EQ(notification->ReadString(value::CallFrom), u"0301234567"_qs);
    EXPECT_EQ(notification->ReadString(value::CallTo), u"98765"_qs);
    EXPECT_EQ(notification->ReadString(value::MessageTyp), u"mt_Voice"_qs);
    EXPECT_EQ(notification->ReadInteger(value::Source), 9000);
    EXPECT_EQ(notification->ReadString(value::AccountName), u"Fritz! 98765"_qs);
    EXPECT_TRUE(notification->ReadString(value::HTMLNotifier).contains(u"[CALLFROM]"_qs));

    const QVariantMap row = Row(*notification);
    EXPECT_EQ(row.value(u"MSGTYPE"_qs).toInt(), 2);
    EXPECT_EQ(row.value(u"MSGFROM"_qs).toString(), u"0301234567"_qs);
    EXPECT_EQ(row.value(u"MSGSUBJECT"_qs).toString(), u"Anruf"_qs);
    EXPECT_EQ(row.value(u"MSGACCOUNT"_qs).toString(), u"FRITZ! 98765"_qs);
    EXPECT_TRUE(QRegularExpression(u"^\\d{4}\\\\\\d\\d\\\\\\d\\d\\\\$"_qs)
                    .match(row.value(u"FILEDATAPATH"_qs).toString())
                    .hasMatch());

    // Stored before the clients heard of it: the row with its id, the note uploaded.
    const std::optional<QVariantMap> stored = StoredRow(u"0301234567"_qs);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value(u"MSGTYPE"_qs).toInt(), 2);
    EXPECT_EQ(stored->value(u"FILENAME"_qs).toString(), row.value(u"FileName"_qs).toString());
    EXPECT_GT(row.value(u"ID"_qs).toInt(), 0);
    EXPECT_EQ(row.value(u"ID"_qs).toInt(), stored->value(u"ID"_qs).toInt());
    QFile uploaded(env.path(u"documents/QN-ServerRoot/default/All/email/inbox/files/"_qs)
                   + row.value(u"FILEDATAPATH"_qs).toString().replace(u'\\', u'/') + row.value(u"FileName"_qs).toString());
    QFile filed(NotePath(row));
    ASSERT_TRUE(uploaded.open(QIODevice::ReadOnly)) << uploaded.fileName().toStdString();
    ASSERT_TRUE(filed.open(QIODevice::ReadOnly));
    EXPECT_EQ(uploaded.readAll(), filed.readAll());

    const QJsonObject note = ParsedByPython(NotePath(row));
    ASSERT_FALSE(note.isEmpty()) << NotePath(row).toStdString();
    EXPECT_EQ(note[u"from"_qs].toString(), u"0301234567"_qs);
    EXPECT_EQ(note[u"to"_qs].toString(), u"98765"_qs);
    EXPECT_EQ(note[u"subject"_qs].toString(), u"Anruf"_qs);
    EXPECT_EQ(note[u"type"_qs].toString(), u"multipart/alternative"_qs);
    EXPECT_EQ(note[u"defects"_qs].toInt(), 0);
    EXPECT_EQ(note[u"own"_qs].toArray(),
              (QJsonArray{u"X-LU.MO-FILECREATION"_qs, u"X-LU.MO-USER"_qs, u"X-LU.MO-COMPUTER"_qs,
                          u"X-LU.MO-MESSAGETYP"_qs, u"X-LU.MO-ACCOUNTNAME"_qs, u"X-LU.MO-UID"_qs}));
    EXPECT_EQ(note[u"uid"_qs].toString().toUpper() + u".EML"_qs, row.value(u"FileName"_qs).toString());
    ASSERT_EQ(note[u"html"_qs].toArray().size(), 1);
    EXPECT_TRUE(note[u"html"_qs].toArray().at(0).toString().contains(u"0301234567"_qs));
    const auto pipedRow = PipedRow(u"0301234567"_qs, notification->ReadStream(value::Struct));
    ASSERT_TRUE(pipedRow);
    EXPECT_EQ(pipedRow->first, FillTransportHeader(-1, 7000, 0, 9000, TTransportHeader::kKindRecordStream));
    EXPECT_EQ(pipedRow->second, row);
    // the router event itself went out as well
    EXPECT_TRUE(std::any_of(received.begin(), received.end(), [](const TStreamStorage& data) {
        return data.ReadString(value::FritzRemoteNumber) == u"0301234567"_qs;
    }));
}

TEST_F(CallRoad, CallerRulesNameOrDropAndHostileTextStaysText)
{
    const QString hostileName = u"<script>alert(1)</script> ' DROP TABLE msgsys_g001;--"_qs;
    StartLinehub({u"0302*=Werbung=n"_qs, u"0303*="_qs + hostileName + u"="_qs}, QString());

    ASSERT_TRUE(router.Send("13.12.26 10:00:00;RING;0;030299;98765;SIP0;\r\n")); // dropped
    const std::optional<TStreamStorage> named = Ring("030377");
    ASSERT_TRUE(named);
    EXPECT_EQ(Notifications().size(), 1u);
    EXPECT_FALSE(StoredRow(u"030299"_qs)); // the dropped call left no row
    EXPECT_EQ(named->ReadString(value::CallFrom), u"030377"_qs);
    EXPECT_EQ(Row(*named).value(u"ANAME"_qs).toString(), hostileName);
    ASSERT_TRUE(StoredRow(u"030377"_qs));
    EXPECT_EQ(StoredRow(u"030377"_qs)->value(u"ANAME"_qs).toString(), hostileName);
    EXPECT_EQ(std::count_if(received.begin(), received.end(),
                            [](const TStreamStorage& data) { return data.ReadString(value::FritzRemoteNumber) == u"030299"_qs; }),
              1);

    const QByteArray hostileNumbers[] = {
        "0301\"<b>x</b>' OR '1'='1",
        "\\\" , <evil@x.de>, \"Bcc\" <x@y.de>",
        "0401 %0D%0ABcc: x@y.de",
    };
    for (const QByteArray& number : hostileNumbers) {
        const std::optional<TStreamStorage> notification = Ring(number);
        ASSERT_TRUE(notification) << number.constData();
        const QString text = QString::fromUtf8(number);
        EXPECT_EQ(notification->ReadString(value::CallFrom), text);
        const QVariantMap row = Row(*notification);
        EXPECT_EQ(row.value(u"MSGFROM"_qs).toString(), text);
        EXPECT_TRUE(StoredRow(text)) << number.constData();
        const QJsonObject note = ParsedByPython(NotePath(row));
        EXPECT_EQ(Unquoted(note[u"from"_qs].toString()), text) << number.constData();
        EXPECT_EQ(note[u"defects"_qs].toInt(), 0);
        EXPECT_FALSE(note[u"html"_qs].toArray().at(0).toString().contains(u"<b>x</b>"_qs));
    }
    QFile noteFile(NotePath(Row(Notifications().back())));
    ASSERT_TRUE(noteFile.open(QIODevice::ReadOnly));
    EXPECT_FALSE(noteFile.readAll().contains("\nBcc:"));
}

TEST_F(CallRoad, OnlineDirectoryNamesTheCallerAndNeverHoldsItBack)
{
    StartLinehub({}, directory.Host(), 1500);
    directory.Plan(TDirectory::Answer::Found, "Muster Max");
    directory.Plan(TDirectory::Answer::Fails);
    directory.Plan(TDirectory::Answer::Found, "<b>Evil</b> %27 Name");
    directory.Plan(TDirectory::Answer::Silent); // last: a hanging lookup holds up the ones behind it

    const struct {
        QByteArray number;
        QString name;
    } cases[] = {
        {"0301111", u"Muster Max\r\nHauptstr. 5\r\n10115 Berlin"_qs},
        {"0303333", u"Unbekannt"_qs},    // the directory failed
        {"0304444'#", u"<b>Evil</b> ' Name\r\nHauptstr. 5\r\n10115 Berlin"_qs},
        {"0302222", QString()},          // cut off at the wait, filed without a name
    };
    for (const auto& c : cases) {
        QElapsedTimer elapsed;
        elapsed.start();
        const std::optional<TStreamStorage> notification = Ring(c.number);
        ASSERT_TRUE(notification) << c.number.constData() << " " << directory.requests.size();
        EXPECT_LT(elapsed.elapsed(), 4000);
        EXPECT_EQ(Row(*notification).value(u"ANAME"_qs).toString(), c.name) << c.number.constData();
    }
    ASSERT_EQ(directory.requests.size(), 4);
    EXPECT_TRUE(directory.requests.at(0).contains("ph=0301111&page=5"));
    EXPECT_TRUE(directory.requests.at(2).contains("ph=0304444%23&page=5")) << directory.requests.at(2).constData();
}

TEST_F(CallRoad, SimulatedLineCallTakesTheSameRoad)
{
    // The line hands over the call while this test waits for the line's answer: the
    // directory answers from its own thread.
    test::TDirectoryStub stub("HTTP/1.0 200 OK\r\n\r\nx getItemData('1', '2', '3', '10115', 'Berlin', 'Roth Eva', "
                              "'Hauptstr.', '5', '9')\n");
    StartLinehub({}, stub.Host(), 1500, false);
    const QString device = OpenSimulatedLine();
    ASSERT_FALSE(device.isEmpty());
    const size_t before = Notifications().size();
    const std::optional<QString> call = TSimulatedLineControl::Request(u"RING\t"_qs + device + u"\t07315555"_qs);
    ASSERT_TRUE(call && *call != u"0"_qs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Notifications().size() > before; }, 10000));
    const TStreamStorage notification = Notifications().back();
    EXPECT_EQ(notification.ReadString(value::CallFrom), u"07315555"_qs);
    EXPECT_EQ(notification.ReadString(value::CallTo), device);
    EXPECT_EQ(Row(notification).value(u"ANAME"_qs).toString(), u"Roth Eva\r\nHauptstr. 5\r\n10115 Berlin"_qs)
        << stub.Request().constData();
    EXPECT_TRUE(stub.Request().startsWith("GET /Controller?context=4&form_name=search_inv&action=43&ph=07315555&page=5"));
    EXPECT_TRUE(QFile::exists(NotePath(Row(notification))));
}

TEST_F(CallRoad, CallerTableFromTheOfficeAddressesNamesLineCallsWithTheAreaCode)
{
    // A mandant of the office program with its address table, inside the data connector's root.
    const QString mandant = env.path(u"documents/QN-ServerRoot/default/Mandant/M1/"_qs);
    CreateMandant(mandant, "Kanzlei\r\n", [](TAdsConnection& connection) {
        TAdsTable addresses(&connection);
        addresses.SetTableName(u"Adressen"_qs);
        addresses.Open();
        addresses.Append();
        addresses.FieldByName(u"VName"_qs).SetAsString(u"Eva"_qs);
        addresses.FieldByName(u"NName"_qs).SetAsString(u"Roth"_qs);
        addresses.FieldByName(u"Ort"_qs).SetAsString(u"Ulm"_qs);
        addresses.FieldByName(u"IX"_qs).SetAsString(u"0731 07315555 eva@roth.de"_qs);
        addresses.Post();
    });
    test::InstallOffice(env, {mandant.toUtf8() + "[Kanzlei]"});
    StartLinehub({}, QString(), 1500, false);

    const QString device = OpenSimulatedLine();
    ASSERT_FALSE(device.isEmpty());
    // The first run rebuilt the table from the mandant: a call is named once it is there.
    std::optional<QVariantMap> row;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const size_t before = Notifications().size();
        if (!TSimulatedLineControl::Request(u"RING\t"_qs + device + u"\t5555"_qs))
            return false;
        if (!QTest::qWaitFor([&] { return Notifications().size() > before; }, 10000))
            return false;
        row = Row(Notifications().back());
        return !row->value(u"ANAME"_qs).toString().isEmpty();
    }, 30000));
    // Found under "0" + the area code + the number.
    EXPECT_EQ(row->value(u"ANAME"_qs).toString(), u"Eva Roth\r\n\r\n Ulm"_qs);
    EXPECT_EQ(row->value(u"ADRESSID"_qs).toString(), u"1"_qs);
    EXPECT_NE(row->value(u"MANDANT"_qs).toInt(), 0);
}

// The office program's first mandant has no address table yet (a folder holding its
// "SYS.UID" only): it is skipped with one line, left as it was, and the second mandant's
// addresses name their callers.
TEST_F(CallRoad, AMandantWithoutAddressesIsSkippedAndLeftAsItWas)
{
    const QString empty = env.path(u"documents/QN-ServerRoot/default/Mandant/M0/"_qs);
    ASSERT_TRUE(QDir().mkpath(empty));
    QFile uid(empty + u"SYS.UID"_qs);
    ASSERT_TRUE(uid.open(QIODevice::WriteOnly));
    uid.write("Neu\r\n");
    uid.close();
    const auto entries = [&] {
        return QDir(empty).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    };
    const QStringList before = entries();
    const QString mandant = env.path(u"documents/QN-ServerRoot/default/Mandant/M1/"_qs);
    CreateMandant(mandant, "Kanzlei\r\n", [](TAdsConnection& c) { AddCustomers(c, 3); });
    respectedMandants = empty + u"\r\n"_qs + mandant;
    captureErrors = true;
    StartLinehub({}, QString(), 1500, false);

    IMessageData request = client->NewMessage();
    request.Data().WriteInteger(value::Command, hub::command::RebuildCallerNames);
    IMessageData reply;
    client->SendCommand(request, reply, 0, hub::command::RebuildCallerNames);
    (void)QTest::qWaitFor([&] {
        return CallerNameRows().first == 3 || output.contains(u"caller names not rebuilt"_qs);
    }, 60000);
    EXPECT_EQ(CallerNameRows().first, 3) << output.toStdString();
    EXPECT_TRUE(WaitForOutput(u"mandant "_qs + empty + u" skipped: "_qs)) << output.toStdString();
    EXPECT_EQ(output.count(u" skipped: "_qs), 1) << output.toStdString();
    const QString device = OpenSimulatedLine();
    ASSERT_FALSE(device.isEmpty());
    EXPECT_EQ(NameOfLineCall(device, u"07311000002"_qs), u"Kunde2\r\n\r\n Ulm"_qs);
    // Nothing was made in the office program's folder: no database, log or lock file.
    EXPECT_EQ(entries(), before) << entries().join(u' ').toStdString();
}

TEST_F(CallRoad, RouterThatVanishesWithoutClosingIsNoticedAndTakenUpAgain)
{
    namespaces = std::make_unique<test::TNetworkNamespaces>();
    if (!namespaces->Problem().isEmpty())
        GTEST_SKIP() << "no network namespace of the test's own: " << namespaces->Problem().toStdString();
    extraEnvironment = {u"QN_ROUTER_KEEPALIVE_S=1"_qs};
    StartLinehub({}, QString());
    const QString routerText = RouterHost() + u':' + QString::number(router.Port());
    EXPECT_TRUE(WaitForOutput(u"Router "_qs + routerText + u" verbunden"_qs)) << output.toStdString();
    ASSERT_TRUE(Ring("0301111"));

    // The cable is pulled: the router's end goes silent and closes nothing.
    ASSERT_TRUE(namespaces->SetServerLink(false));
    ASSERT_TRUE(WaitForOutput(u"Verbindung zum Router "_qs + routerText + u" verloren"_qs, 30000)) << output.toStdString();

    // A router comes back on the same address, as after a reboot.
    const quint16 port = router.Port();
    router.Stop();
    ASSERT_TRUE(RouterListens(port));
    ASSERT_TRUE(namespaces->SetServerLink(true));
    ASSERT_TRUE(router.WaitForClient(30000));
    EXPECT_TRUE(WaitForOutput(u"Router "_qs + routerText + u" wieder verbunden"_qs)) << output.toStdString();
    const std::optional<TStreamStorage> notification = Ring("0302222");
    ASSERT_TRUE(notification);
    EXPECT_EQ(notification->ReadString(value::CallFrom), u"0302222"_qs);
    EXPECT_TRUE(StoredRow(u"0302222"_qs));
}

TEST_F(CallRoad, CallsWhileDatagateIsGoneGetTheirRowsOnceItIsBack)
{
    extraEnvironment = kRoomForTheFirstCall + QStringList {u"QN_KEPT_ROW_RETRY_MS=200"_qs};
    StartLinehub({}, QString());
    ASSERT_TRUE(Ring("0301111"));
    ASSERT_TRUE(StoredRow(u"0301111"_qs));

    const qint64 datagate = test::DatagateOf(env.path(u"runtime"_qs));
    ASSERT_NE(datagate, 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(datagate), SIGKILL), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ::kill(static_cast<pid_t>(datagate), 0) != 0; }, 5000));
    const QStringList numbers {u"0302222"_qs, u"0303333"_qs, u"0304444"_qs};
    for (const QString& number : numbers)
        ASSERT_TRUE(Ring(number.toLatin1())) << number.toStdString();

    // Once a new datagate is up every call has its row, in the order of the calls.
    ASSERT_TRUE(QTest::qWaitFor([&] { return StoredRows().size() == 4; }, 40000)) << StoredRows().size();
    QTest::qWait(1000); // nothing comes twice
    const QList<QVariantMap> rows = StoredRows();
    QStringList callers;
    for (const QVariantMap& row : rows)
        callers.append(row.value(u"MSGFROM"_qs).toString());
    EXPECT_EQ(callers, (QStringList {u"0301111"_qs} + numbers));
    for (qsizetype i = 1; i < rows.size(); ++i)
        EXPECT_GT(rows[i].value(u"ID"_qs).toInt(), rows[i - 1].value(u"ID"_qs).toInt());
}

// datagate stops answering after it connected (stopped, as a hung program is): the router's
// events still reach the clients at once and every call is announced within about a second,
// with its number; once datagate answers again the rows are stored, named from the table.
TEST_F(CallRoad, StoppedDatagateHoldsBackNeitherRouterEventsNorNotifications)
{
    const QString mandant = env.path(u"documents/QN-ServerRoot/default/Mandant/M1/"_qs);
    CreateMandant(mandant, "Kanzlei\r\n", [](TAdsConnection& c) { AddCustomers(c, 3); });
    test::InstallOffice(env, {mandant.toUtf8() + "[Kanzlei]"});
    extraEnvironment = {u"QN_KEPT_ROW_RETRY_MS=200"_qs};
    StartLinehub({}, QString());
    TimeWhatIsHeard();
    ASSERT_TRUE(QTest::qWaitFor([&] { return CallerNameRows().first == 3; }, 60000));
    qsizetype rings = 0; // until the table names the caller
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const std::optional<TStreamStorage> notification = Ring("07311000001");
        ++rings;
        return notification && !Row(*notification).value(u"ANAME"_qs).toString().isEmpty();
    }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return StoredRows().size() == rings; }, 20000));

    const qint64 datagate = test::DatagateOf(env.path(u"runtime"_qs));
    ASSERT_NE(datagate, 0);
    ASSERT_TRUE(test::SignalProcess(datagate, SIGSTOP));
    auto resume = qScopeGuard([datagate] { test::SignalProcess(datagate, SIGCONT); });
    // Two calls close together: the second rings while the first waits for its name.
    const QStringList numbers {u"07311000002"_qs, u"07311000003"_qs};
    QList<qint64> sent;
    for (const QString& number : numbers) {
        sent.append(clock.elapsed());
        ASSERT_TRUE(router.Send("13.12.26 10:00:00;RING;0;" + number.toLatin1() + ";98765;SIP0;\r\n"));
        QTest::qWait(300);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return std::all_of(numbers.begin(), numbers.end(), [&](const QString& n) { return HeardAt(n, true).has_value(); });
    }, 30000));
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        SCOPED_TRACE(numbers[i].toStdString());
        const std::optional<qint64> event = HeardAt(numbers[i], false);
        const std::optional<qint64> told = HeardAt(numbers[i], true);
        ASSERT_TRUE(event && told);
        std::printf("router event after %lld ms, notification after %lld ms\n",
                    static_cast<long long>(*event - sent[i]), static_cast<long long>(*told - sent[i]));
        EXPECT_LT(*event - sent[i], 3000);
        EXPECT_LT(*told - sent[i], 3000);
    }
    for (const auto& [data, at] : timed) {
        if (IsNotification(data) && numbers.contains(data.ReadString(value::CallFrom))) {
            EXPECT_EQ(Row(data).value(u"ANAME"_qs).toString(), QString()); // the table did not answer
        }
    }

    resume.dismiss();
    test::SignalProcess(datagate, SIGCONT);
    ASSERT_TRUE(QTest::qWaitFor([&] { return StoredRows().size() == rings + 2; }, 60000)) << StoredRows().size();
    QTest::qWait(1000); // nothing comes twice
    const QList<QVariantMap> rows = StoredRows().mid(rings);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value(u"MSGFROM"_qs).toString(), numbers[0]);
    EXPECT_EQ(rows[0].value(u"ANAME"_qs).toString(), u"Kunde2\r\n\r\n Ulm"_qs);
    EXPECT_EQ(rows[1].value(u"MSGFROM"_qs).toString(), numbers[1]);
    EXPECT_EQ(rows[1].value(u"ANAME"_qs).toString(), u"Kunde3\r\n\r\n Ulm"_qs);
}

TEST_F(CallRoad, HundredThousandAddressesOnTheOfficeDriveAreReadInPagesAndNameTheirCallers)
{
    // The office program keeps its mandant on its own drive C:, outside the server root, and
    // names it by that drive's path.
    const QString drive = env.path(u"wine/drive_c"_qs);
    QDir().mkpath(env.path(u"wine/dosdevices"_qs));
    ASSERT_TRUE(QFile::link(u"../drive_c"_qs, env.path(u"wine/dosdevices/c:"_qs)));
    CreateMandant(drive + u"/Office/Kanzlei/"_qs, "Kanzlei\r\n", [](TAdsConnection& c) { AddCustomers(c, 100000); });
    test::InstallOffice(env, {"C:\\Office\\Kanzlei\\[Kanzlei]"});
    captureErrors = true; // a rebuild that gives up says so: the wait ends with its reason
    // The names are tested here, not how soon a call is announced: on a busy machine the table
    // gets its time.
    extraEnvironment = {u"QN_CALLER_TABLE_WAIT_MS=8000"_qs};
    StartLinehub({}, QString(), 1500, false);

    // The first run rebuilds from the mandant: far more than one reply may carry.
    (void)QTest::qWaitFor([&] {
        return CallerNameRows().first == 100000 || output.contains(u"caller names not rebuilt"_qs);
    }, 500000);
    EXPECT_EQ(CallerNameRows().first, 100000) << output.toStdString();
    const QString device = OpenSimulatedLine();
    ASSERT_FALSE(device.isEmpty());
    EXPECT_EQ(NameOfLineCall(device, u"07311100000"_qs), u"Kunde100000\r\n\r\n Ulm"_qs);
    EXPECT_EQ(NameOfLineCall(device, u"07311000001"_qs), u"Kunde1\r\n\r\n Ulm"_qs);
}

TEST_F(CallRoad, DoubleTerminationDuringARebuildEndsCleanlyAndKeepsTheOldNames)
{
    constexpr int kAddresses = 20000;
    const QString mandant = env.path(u"documents/QN-ServerRoot/default/Mandant/M1/"_qs);
    CreateMandant(mandant, "Kanzlei\r\n", [](TAdsConnection& c) { AddCustomers(c, kAddresses); });
    test::InstallOffice(env, {mandant.toUtf8() + "[Kanzlei]"});
    captureErrors = true;
    StartLinehub({}, QString(), 1500, false);
    // Filing 20 000 names through a sanitized datagate takes half a minute on two busy cores.
    ASSERT_TRUE(QTest::qWaitFor([&] { return CallerNameRows().first == kAddresses; }, 240000));
    const std::pair<qint64, qint64> old = CallerNameRows();
    output.clear();

    // A second rebuild: its rows come in beside the old ones; then two requests to end.
    IMessageData request = client->NewMessage();
    request.Data().WriteInteger(value::Command, hub::command::RebuildCallerNames);
    IMessageData reply;
    client->SendCommand(request, reply, 0, hub::command::RebuildCallerNames);
    ASSERT_TRUE(QTest::qWaitFor([&] { return CallerNameRows().first > kAddresses; }, 30000));
    const qint64 pid = linehub->processId();
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    QThread::msleep(20);
    ::kill(static_cast<pid_t>(pid), SIGTERM);

    // Ends on its own, without a sanitizer's report (which would end it with another code).
    ASSERT_TRUE(linehub->waitForFinished(30000));
    output += QString::fromLocal8Bit(linehub->readAllStandardOutput());
    EXPECT_EQ(linehub->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(linehub->exitCode(), 0);
    // The rebuild stopped half way: the names before it are there, and nothing of it. Only
    // when it was through before the end reached it, its names are there, all of them.
    if (output.contains(u"caller names not rebuilt"_qs))
        EXPECT_EQ(CallerNameRows(), old);
    else
        EXPECT_EQ(CallerNameRows(), std::make_pair(old.first, old.second + kAddresses)) << output.toStdString();
}

// Asks linehub for a rebuild of the caller names and waits until it is through: the rows left
// are its own, whose ids follow those before it, or it gave up. The number of names then.
qint64 CallRoad::RebuildCallerNames()
{
    const std::pair<qint64, qint64> before = CallerNameRows();
    IMessageData request = client->NewMessage();
    request.Data().WriteInteger(value::Command, hub::command::RebuildCallerNames);
    IMessageData reply;
    client->SendCommand(request, reply, 0, hub::command::RebuildCallerNames);
    (void)QTest::qWaitFor([&] {
        const std::pair<qint64, qint64> now = CallerNameRows();
        return (now.first > 0 && now.second - now.first == std::max<qint64>(before.second, 0))
            || output.contains(u"caller names not rebuilt"_qs);
    }, 120000);
    return CallerNameRows().first;
}

// linehub with an office mandant of three customers, whose names a first rebuild took in.
void CallRoad::StartWithThreeNamedCustomers(const QString& mandant)
{
    CreateMandant(mandant, "Kanzlei\r\n", [](TAdsConnection& c) { AddCustomers(c, 3); });
    respectedMandants = mandant;
    captureErrors = true;
    StartLinehub({}, QString(), 1500, false);
    ASSERT_EQ(RebuildCallerNames(), 3) << output.toStdString();
}

// The office program adds an address while linehub runs, with a rollback journal or a WAL log
// of its own: the next rebuild names that caller.
TEST_F(CallRoad, AnAddressTheOfficeProgramAddsNamesItsCallerAfterTheNextRebuild)
{
    const QString mandant = env.path(u"documents/QN-ServerRoot/default/Mandant/M1/"_qs);
    ASSERT_NO_FATAL_FAILURE(StartWithThreeNamedCustomers(mandant));
    const QString device = OpenSimulatedLine();
    ASSERT_FALSE(device.isEmpty());
    int addresses = 3;
    for (const char* journalMode : {"DELETE", "WAL"}) {
        SCOPED_TRACE(journalMode);
        test::TOfficeWriter office(mandant, journalMode); // open from now on
        ++addresses;
        const QString name = u"Kunde"_qs + QString::number(addresses);
        const QString phone = u"0731"_qs + QString::number(1000000 + addresses);
        office.AddAddress(name, phone);
        EXPECT_EQ(RebuildCallerNames(), addresses) << output.toStdString();
        EXPECT_EQ(NameOfLineCall(device, phone), name + u"\r\n\r\n Ulm"_qs);
    }
}

// The caller-name table's file was damaged while linehub was away (its header or its pages
// written over): the next rebuild makes the table anew, the damaged file is kept beside, and
// callers are named again.
TEST_F(CallRoad, ADamagedCallerNameTableIsMadeAnewByTheNextRebuild)
{
    ASSERT_NO_FATAL_FAILURE(StartWithThreeNamedCustomers(env.path(u"documents/QN-ServerRoot/default/Mandant/M1/"_qs)));
    const QString folder = env.path(u"documents/QN-ServerRoot/default/All/TAPI/LocalRoot/"_qs);
    const QString file = folder + TAdsConnection::DatabaseFileName();
    int damaged = 0;
    for (const qint64 damageAt : {0, 4096}) {
        SCOPED_TRACE(damageAt);
        // linehub ends, and its datagate with it, leaving everything in the database file.
        client.reset();
        linehub->terminate();
        ASSERT_TRUE(linehub->waitForFinished(30000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(file + u"-wal"_qs); }, 30000));
        QFile database(file);
        ASSERT_TRUE(database.open(QIODevice::ReadWrite) && database.seek(damageAt));
        database.write(QByteArray(int(database.size() - damageAt), 'x'));
        database.close();

        output.clear();
        LaunchLinehub();
        RegisterClient();
        ASSERT_TRUE(WaitForOutput(u"Datenverbindung über datagate hergestellt"_qs, 60000)) << output.toStdString();
        EXPECT_EQ(RebuildCallerNames(), 3) << output.toStdString();
        // The damaged files themselves, beside their log and shared-memory files.
        const QStringList aside =
            QDir(folder).entryList(QDir::Files).filter(QRegularExpression(u"\\.damaged-[-0-9]+$"_qs));
        EXPECT_EQ(aside.size(), ++damaged) << aside.join(u' ').toStdString();
        const QString device = OpenSimulatedLine();
        ASSERT_FALSE(device.isEmpty());
        EXPECT_EQ(NameOfLineCall(device, u"07311000002"_qs), u"Kunde2\r\n\r\n Ulm"_qs);
    }
}

TEST_F(CallRoad, DatagateMissingAtStartIsStartedOnceItIsThereAndEveryCallGetsItsRow)
{
    OwnProgramFolder();
    PutDatagate(Datagate::None);
    extraEnvironment = {u"QN_DATA_KEEPALIVE_MS=300"_qs, u"QN_KEPT_ROW_RETRY_MS=200"_qs};
    waitForDatagate = false;
    captureErrors = true;
    StartLinehub({}, QString());
    ASSERT_TRUE(Ring("0301111"));
    QTest::qWait(1500); // several tries without a datagate
    EXPECT_EQ(output.count(u"datagate did not start"_qs), 1) << output.toStdString();

    PutDatagate(Datagate::Real);
    ASSERT_TRUE(QTest::qWaitFor([&] { return StoredCallers().size() == 1; }, 60000)) << output.toStdString();
    ASSERT_TRUE(Ring("0302222"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return StoredCallers().size() == 2; }, 60000)) << output.toStdString();
    QTest::qWait(1000); // nothing comes twice
    EXPECT_EQ(StoredCallers(), (QStringList {u"0301111"_qs, u"0302222"_qs}));
}

struct CallRoadBrokenDatagate : CallRoad, ::testing::WithParamInterface<CallRoad::Datagate> {};

TEST_P(CallRoadBrokenDatagate, AnsweringOnlyItsHelloItIsEndedAndLinehubRunsOnWithEveryRow)
{
    OwnProgramFolder();
    PutDatagate(Datagate::Real);
    extraEnvironment = {u"QN_DATA_KEEPALIVE_MS=300"_qs, u"QN_KEPT_ROW_RETRY_MS=200"_qs};
    captureErrors = true;
    StartLinehub({}, QString());
    ASSERT_TRUE(Ring("0301111"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return StoredCallers().size() == 1; }, 20000));

    const qint64 first = test::DatagateOf(env.path(u"runtime"_qs));
    ASSERT_NE(first, 0);
    PutDatagate(GetParam());
    ASSERT_EQ(::kill(static_cast<pid_t>(first), SIGKILL), 0);
    ASSERT_TRUE(Ring("0302222"));
    // Broken ones are started again and again; linehub stays.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Starts(GetParam()).size() >= 3; }, 60000)) << output.toStdString();
    ASSERT_TRUE(Ring("0303333"));
    EXPECT_EQ(linehub->state(), QProcess::Running) << output.toStdString();
    EXPECT_EQ(output.count(u"tried again every"_qs), 1) << output.toStdString(); // one line, not one per try

    PutDatagate(Datagate::Real);
    ASSERT_TRUE(QTest::qWaitFor([&] { return StoredCallers().size() == 3; }, 60000)) << output.toStdString();
    ASSERT_TRUE(Ring("0304444"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return StoredCallers().size() == 4; }, 60000)) << output.toStdString();
    QTest::qWait(1000); // nothing comes twice
    EXPECT_EQ(StoredCallers(), (QStringList {u"0301111"_qs, u"0302222"_qs, u"0303333"_qs, u"0304444"_qs}));
}

INSTANTIATE_TEST_SUITE_P(, CallRoadBrokenDatagate,
                         ::testing::Values(CallRoad::Datagate::HangsAfterHello, CallRoad::Datagate::DiesAfterHello),
                         [](const auto& info) {
                             return info.param == CallRoad::Datagate::HangsAfterHello ? "Hangs" : "Dies";
                         });

// A datagate that says its hello and then takes requests without answering any, as a hung one
// does: each one's connect waits for it, it is ended and another started, again and again.
// linehub's main work goes on meanwhile: the router's events reach the clients at once.
TEST_F(CallRoad, DatagateThatHangsAfterItsHelloHoldsBackNoRouterEventWhileItIsConnectedAndReplaced)
{
    OwnProgramFolder();
    PutDatagate(Datagate::StallsAfterHello);
    waitForDatagate = false;
    extraEnvironment = {u"QN_DATA_KEEPALIVE_MS=300"_qs};
    captureErrors = true;
    StartLinehub({}, QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Starts(Datagate::StallsAfterHello).isEmpty(); }, 20000));

    QElapsedTimer clock;
    clock.start();
    std::map<qint32, qint64> sentAt, heardAt; // router events by their connection id
    client->SetOnMessage([&](const TStreamStorage& data, qint32) {
        if (data.ReadBoolean(value::FritzData))
            heardAt.emplace(data.ReadInteger(value::FritzConnectionID), clock.elapsed());
    });
    QTimer sender;
    sender.setInterval(100);
    QObject::connect(&sender, &QTimer::timeout, [&] {
        const qint32 id = qint32(sentAt.size());
        sentAt.emplace(id, clock.elapsed());
        if (!router.Send("13.12.26 10:00:00;DISCONNECT;" + QByteArray::number(id) + ";0;\r\n"))
            ADD_FAILURE() << "router line not sent";
    });
    sender.start();
    // The first and two more, each connected to and given up on after its connect's wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Starts(Datagate::StallsAfterHello).size() >= 3; }, 60000))
        << output.toStdString();
    const QList<qint64> replaced = Starts(Datagate::StallsAfterHello).mid(0, 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Starts(Datagate::StallsAfterHello).size() >= 4; }, 60000))
        << output.toStdString();
    sender.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return heardAt.size() == sentAt.size(); }, 10000))
        << heardAt.size() << " of " << sentAt.size();

    std::vector<qint64> delays;
    for (const auto& [id, sent] : sentAt)
        delays.push_back(heardAt[id] - sent);
    std::sort(delays.begin(), delays.end());
    const qint64 longest = delays.back();
    std::printf("%zu router events while hung datagates were connected and replaced: median %lld ms, "
                "the latest after %lld ms\n",
                delays.size(), static_cast<long long>(delays[delays.size() / 2]), static_cast<long long>(longest));
    // A wait for the hung datagate would hold an event for a whole request time-out (2.5 s and
    // more); what a busy machine adds is far less.
    EXPECT_LT(delays[delays.size() / 2], 250);
    EXPECT_LT(longest, 1500);
    EXPECT_EQ(linehub->state(), QProcess::Running);
    for (const qint64 pid : replaced)
        EXPECT_FALSE(ProcessLauncher::isRunning(pid)) << pid;
    EXPECT_EQ(output.count(u"tried again every"_qs), 1) << output.toStdString(); // one warning for them all
}

// The hub answers a client's request for the settings.
bool HubServes(CallRoad& road)
{
    const size_t before = road.received.size();
    IMessageData request = road.client->NewMessage();
    IMessageData reply;
    road.client->SendCommand(request, reply, 0, hub::command::RequestSettings);
    return QTest::qWaitFor([&] {
        for (size_t i = before; i < road.received.size(); ++i) {
            if (road.received[i].ReadInteger(value::Command) == hub::command::Settings)
                return true;
        }
        return false;
    }, 10000);
}

TEST_F(CallRoad, DatagateThatNeverSaysHelloHoldsNothingBackAndItsCallsGetTheirRowsFromARealOne)
{
    OwnProgramFolder();
    PutDatagate(Datagate::Mute);
    waitForDatagate = false;
    // The hello wait outlasts every wait of the start below.
    extraEnvironment = {u"QN_DATA_HELLO_WAIT_MS=25000"_qs, u"QN_DATA_KEEPALIVE_MS=300"_qs,
                        u"QN_KEPT_ROW_RETRY_MS=200"_qs};
    captureErrors = true;
    QElapsedTimer sinceStart;
    sinceStart.start();
    StartLinehub({}, QString()); // the router is watched at once
    const qint64 routerWatchedMs = sinceStart.elapsed();
    ASSERT_EQ(Starts(Datagate::Mute).size(), 1);
    EXPECT_TRUE(HubServes(*this));
    ASSERT_TRUE(Ring("0301111"));
    const qint64 announcedMs = sinceStart.elapsed();
    std::printf("router watched %lld ms, first call announced %lld ms after the start\n",
                static_cast<long long>(routerWatchedMs), static_cast<long long>(announcedMs));

    // Once the wait for its hello is over the mute one is ended, and the next one serves.
    PutDatagate(Datagate::Real);
    ASSERT_TRUE(QTest::qWaitFor([&] { return StoredCallers().size() == 1; }, 90000)) << output.toStdString();
    EXPECT_FALSE(ProcessLauncher::isRunning(Starts(Datagate::Mute).front()));
    ASSERT_TRUE(Ring("0302222"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return StoredCallers().size() == 2; }, 60000)) << output.toStdString();
    QTest::qWait(1000); // nothing comes twice
    EXPECT_EQ(StoredCallers(), (QStringList {u"0301111"_qs, u"0302222"_qs}));
    EXPECT_EQ(Starts(Datagate::Mute).size(), 1);
}

TEST_F(CallRoad, TerminationEndsLinehubSoonInEveryStateOfItsDatagateAndStartsNoOther)
{
    OwnProgramFolder();
    enum class State { Mute, Missing, Connected, Stopped };
    const struct Case {
        const char* name;
        State state;
    } cases[] = {
        {"waiting for the hello", State::Mute},
        {"no datagate to start", State::Missing},
        {"connected", State::Connected},
        {"connected and stopped", State::Stopped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutDatagate(c.state == State::Mute ? Datagate::Mute : c.state == State::Missing ? Datagate::None : Datagate::Real);
        extraEnvironment = {u"QN_DATA_KEEPALIVE_MS=300"_qs};
        captureErrors = true;
        waitForDatagate = false;
        output.clear();
        StartLinehub({}, QString(), 3000, false);
        std::unique_ptr<test::THeldProcess> held;
        switch (c.state) {
        case State::Mute:
            ASSERT_TRUE(QTest::qWaitFor([&] { return !Starts(Datagate::Mute).isEmpty(); }, 20000));
            break;
        case State::Missing:
            ASSERT_TRUE(WaitForOutput(u"datagate did not start"_qs, 20000)) << output.toStdString();
            break;
        case State::Connected:
        case State::Stopped:
            ASSERT_TRUE(QTest::qWaitFor([&] { return test::DatagateOf(env.path(u"runtime"_qs)) != 0; }, 30000));
            ASSERT_TRUE(HubServes(*this));
            if (c.state == State::Stopped) {
                held = std::make_unique<test::THeldProcess>(static_cast<pid_t>(test::DatagateOf(env.path(u"runtime"_qs))), 5000);
                ASSERT_TRUE(held->Held());
            }
            break;
        }
        QTest::qWait(500); // a few keep-alive rounds
        const qsizetype startsBefore = AllStarts();
        QList<qint64> started;
        for (const Datagate kind : {Datagate::Real, Datagate::Mute})
            started += Starts(kind);

        QElapsedTimer stopping;
        stopping.start();
        ASSERT_EQ(::kill(static_cast<pid_t>(linehub->processId()), SIGTERM), 0);
        // relauncher gives the whole suite 25 s.
        ASSERT_TRUE(linehub->waitForFinished(25000)) << output.toStdString();
        std::printf("%s: linehub ended %lld ms after the request\n", c.name, static_cast<long long>(stopping.elapsed()));
        EXPECT_EQ(linehub->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(AllStarts(), startsBefore) << "a datagate was started after the request to end";
        // None is left behind: a running one ends with its linehub, a mute or stopped one is ended.
        for (const qint64 pid : started)
            EXPECT_TRUE(QTest::qWaitFor([&] { return !ProcessLauncher::isRunning(pid); }, 10000)) << pid;
        held.reset();
        TearDown();
        router.Stop();
        received.clear();
    }
}

TEST_F(CallRoad, StoppedDatagateIsReplacedAndEveryCallGetsItsRowOnce)
{
    // linehub's own pace: a keep-alive every 10 s.
    StartLinehub({}, QString());
    ASSERT_TRUE(Ring("0301111"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return StoredCallers().size() == 1; }, 20000));
    const qint64 stopped = test::DatagateOf(env.path(u"runtime"_qs));
    ASSERT_NE(stopped, 0);
    test::THeldProcess held(static_cast<pid_t>(stopped), 5000);
    ASSERT_TRUE(held.Held());
    QElapsedTimer sinceStop;
    sinceStop.start();
    // Each call is announced, however long its name lookup waits for the stopped datagate.
    ASSERT_TRUE(Ring("0302222", "98765", 30000));
    ASSERT_TRUE(Ring("0303333", "98765", 30000));

    ASSERT_TRUE(QTest::qWaitFor([&] { return StoredCallers().size() == 3; }, 120000)) << StoredCallers().size();
    std::printf("every row stored %lld ms after the datagate was stopped\n", static_cast<long long>(sinceStop.elapsed()));
    EXPECT_FALSE(ProcessLauncher::isRunning(stopped));
    QTest::qWait(1000); // nothing comes twice
    EXPECT_EQ(StoredCallers(), (QStringList {u"0301111"_qs, u"0302222"_qs, u"0303333"_qs}));
}

TEST_F(CallRoad, CallFiledWithoutDatagateGetsItsRowOnceAfterLinehubIsKilledAndStartedAgain)
{
    OwnProgramFolder();
    PutDatagate(Datagate::None);
    extraEnvironment = {u"QN_DATA_KEEPALIVE_MS=300"_qs, u"QN_KEPT_ROW_RETRY_MS=200"_qs};
    waitForDatagate = false;
    StartLinehub({}, QString());
    ASSERT_TRUE(Ring("0301111"));
    KillAndRestartLinehub([this] { PutDatagate(Datagate::Real); });

    ASSERT_TRUE(QTest::qWaitFor([&] { return StoredCallers().size() == 1; }, 60000));
    QTest::qWait(1000); // nothing comes twice
    EXPECT_EQ(StoredCallers(), QStringList {u"0301111"_qs});
    EXPECT_EQ(ServerNotes(), LocalNotes());
}

TEST_F(CallRoad, LinehubKilledRightAfterARingStoresTheCallsRowOnceWhenStartedAgain)
{
    extraEnvironment = {u"QN_KEPT_ROW_RETRY_MS=200"_qs};
    // The directory is silent: each call waits for its name with its note filed and no row,
    // longer than any start of linehub takes on a busy machine.
    StartLinehub({}, directory.Host(), 30000);
    QStringList filed; // the calls whose note reached its file before the end
    int number = 0;
    struct Case {
        int delayMs;
        bool untilFiled; // killed once the note is filed, however long that takes
    };
    for (const Case& step : {Case {5, false}, Case {100, false}, Case {1000, true}}) {
        SCOPED_TRACE(step.delayMs);
        directory.Plan(TDirectory::Answer::Silent);
        const QByteArray caller = "030100" + QByteArray::number(++number);
        const qsizetype notesBefore = LocalNotes().size();
        ASSERT_TRUE(router.Send("13.12.26 10:00:00;RING;0;" + caller + ";98765;SIP0;\r\n"));
        QThread::msleep(static_cast<unsigned long>(step.delayMs));
        if (step.untilFiled) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return LocalNotes().size() > notesBefore; }, 20000));
        }
        KillAndRestartLinehub([&] {
            if (LocalNotes().size() > notesBefore)
                filed.append(QString::fromLatin1(caller));
        });
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return StoredCallers().size() >= filed.size(); }, 60000)) << StoredCallers().size();
    QTest::qWait(1000); // nothing comes twice
    EXPECT_EQ(StoredCallers(), filed);
    EXPECT_EQ(ServerNotes(), LocalNotes());
}

TEST_F(CallRoad, CallASecondAfterDatagateIsKilledGetsItsRowOnce)
{
    extraEnvironment = {u"QN_DATA_KEEPALIVE_MS=1000"_qs};
    StartLinehub({}, QString());
    ASSERT_TRUE(Ring("0301111"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return StoredCallers().size() == 1; }, 20000));
    const qint64 datagate = test::DatagateOf(env.path(u"runtime"_qs));
    ASSERT_NE(datagate, 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(datagate), SIGKILL), 0);
    QTest::qWait(1200);
    ASSERT_TRUE(Ring("0302222"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return StoredCallers().size() == 2; }, 60000));
    QTest::qWait(1500); // nothing comes twice
    EXPECT_EQ(StoredCallers(), (QStringList {u"0301111"_qs, u"0302222"_qs}));
}

TEST_F(CallRoad, NoteThatCannotReachTheServerKeepsItsRowBackUntilItDoes)
{
    // The server refuses the note meanwhile: enough refusals that it is not put aside first.
    extraEnvironment = {u"QN_KEPT_ROW_RETRY_MS=200"_qs, u"QN_KEPT_ROW_REFUSALS=20"_qs};
    StartLinehub({}, QString());
    // The server's folder of today's notes cannot be made: a file stands in its place.
    const QString day = env.path(u"documents/QN-ServerRoot/default/All/email/inbox/files/"_qs)
        + QDate::currentDate().toString(u"yyyy/MM/dd"_qs);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(day).path()));
    QFile blocker(day);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ASSERT_TRUE(Ring("0301111"));
    QTest::qWait(2000); // several tries
    EXPECT_TRUE(StoredCallers().isEmpty());

    ASSERT_TRUE(QFile::remove(day));
    ASSERT_TRUE(QTest::qWaitFor([&] { return StoredCallers().size() == 1; }, 30000));
    QTest::qWait(1000); // nothing comes twice
    EXPECT_EQ(StoredCallers(), QStringList {u"0301111"_qs});
    EXPECT_EQ(ServerNotes(), LocalNotes());
}

TEST_F(CallRoad, FullDiskCallIsAnnouncedAtOnceAndFiledWithItsRowOnceThereIsRoomAgain)
{
    // The client root's inbox on a small disk of its own.
    test::TSmallDisk disk(clientRoot + u"inbox"_qs);
    if (!disk.Problem().isEmpty())
        GTEST_SKIP() << disk.Problem().toStdString();
    extraEnvironment = {u"QN_KEPT_ROW_RETRY_MS=200"_qs};
    captureErrors = true;
    StartLinehub({}, QString());
    ASSERT_TRUE(Ring("0301111"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return StoredCallers().size() == 1; }, 20000));

    ASSERT_TRUE(disk.Fill());
    QElapsedTimer elapsed;
    elapsed.start();
    const std::optional<TStreamStorage> notification = Ring("0302222");
    ASSERT_TRUE(notification) << output.toStdString();
    std::cout << "notification " << elapsed.elapsed() << " ms after the ring with the disk full" << std::endl;
    EXPECT_EQ(Row(*notification).value(u"MSGFROM"_qs).toString(), u"0302222"_qs);
    QTest::qWait(1500); // several tries while the disk is full
    EXPECT_EQ(StoredCallers(), QStringList {u"0301111"_qs});

    disk.Free();
    elapsed.restart();
    ASSERT_TRUE(QTest::qWaitFor([&] { return StoredCallers().size() == 2; }, 60000)) << output.toStdString();
    std::cout << "note and row " << elapsed.elapsed() << " ms after the disk had room again" << std::endl;
    QTest::qWait(1000); // nothing comes twice
    EXPECT_EQ(StoredCallers(), (QStringList {u"0301111"_qs, u"0302222"_qs}));
    EXPECT_EQ(LocalNotes().size(), 2);
    EXPECT_EQ(ServerNotes(), LocalNotes());
    EXPECT_EQ(output.count(u"kept in memory"_qs), 1) << output.toStdString();
}

TEST_F(CallRoad, WaitingCallTheServerRefusesHoldsBackNoOtherAndIsPutAsideWithItsReason)
{
    extraEnvironment = {u"QN_KEPT_ROW_RETRY_MS=200"_qs, u"QN_KEPT_ROW_RETRY_LONGEST_MS=400"_qs,
                        u"QN_KEPT_ROW_REFUSALS=3"_qs};
    captureErrors = true;
    StartWithARefusedCallWaiting();
    const QString pending = clientRoot + u"inbox/pending/"_qs;
    output.clear();

    // Later calls are stored all the same, also across a restart; the refused one is given up.
    QStringList callers {u"0301111"_qs};
    for (int i = 0; i < 12 && !output.contains(u"given up"_qs); ++i) {
        if (i == 2)
            KillAndRestartLinehub();
        const QString caller = u"03020%1"_qs.arg(i, 2, 10, QLatin1Char('0'));
        callers.append(caller);
        ASSERT_TRUE(router.Send("13.12.26 10:00:00;RING;0;" + caller.toLatin1() + ";98765;SIP0;\r\n"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return StoredCallers().size() == callers.size(); }, 20000))
            << output.toStdString();
        QTest::qWait(500); // the refused call's next try
    }
    ASSERT_TRUE(output.contains(u"given up"_qs)) << output.toStdString();
    const QString givenUp = output.split(u'\n').filter(u"given up"_qs).front();
    std::cout << givenUp.toStdString() << std::endl;
    EXPECT_TRUE(givenUp.contains(u"0309999"_qs)) << givenUp.toStdString();
    EXPECT_TRUE(givenUp.contains(u"AUSSEN.EML"_qs)) << givenUp.toStdString();
    EXPECT_EQ(QDir(pending + u"refused"_qs).entryList(QDir::Files), QStringList {u"000000000000001-000000.call"_qs});

    // Not taken up again.
    output.clear();
    KillAndRestartLinehub();
    callers.append(u"0303333"_qs);
    ASSERT_TRUE(router.Send("13.12.26 10:00:00;RING;0;0303333;98765;SIP0;\r\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return StoredCallers().size() == callers.size(); }, 20000)) << output.toStdString();
    QTest::qWait(1000); // nothing comes twice
    EXPECT_EQ(StoredCallers(), callers);
    EXPECT_FALSE(output.contains(u"0309999"_qs)) << output.toStdString();
}

TEST_F(CallRoad, ThirtyCallsWaitingForDatagateAreStoredInOneGoOnceItIsBack)
{
    OwnProgramFolder();
    PutDatagate(Datagate::Real);
    // A retry as seldom as a user's: one call per retry would take minutes.
    extraEnvironment = {u"QN_DATA_KEEPALIVE_MS=300"_qs, u"QN_KEPT_ROW_RETRY_MS=3000"_qs};
    captureErrors = true;
    StartLinehub({}, QString());
    ASSERT_TRUE(Ring("0300000"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return StoredCallers().size() == 1; }, 20000));

    const qint64 first = test::DatagateOf(env.path(u"runtime"_qs));
    ASSERT_NE(first, 0);
    PutDatagate(Datagate::None);
    ASSERT_EQ(::kill(static_cast<pid_t>(first), SIGKILL), 0);
    QStringList callers {u"0300000"_qs};
    for (int i = 1; i <= 30; ++i) {
        callers.append(u"03010%1"_qs.arg(i, 2, 10, QLatin1Char('0')));
        ASSERT_TRUE(Ring(callers.back().toLatin1())) << i;
    }
    EXPECT_EQ(StoredCallers().size(), 1);

    PutDatagate(Datagate::Real);
    ASSERT_TRUE(QTest::qWaitFor([&] { return test::DatagateOf(env.path(u"runtime"_qs)) != 0; }, 60000)) << output.toStdString();
    QElapsedTimer back;
    back.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return StoredCallers().size() == callers.size(); }, 30000))
        << StoredCallers().size() << " rows stored\n" << output.toStdString();
    std::cout << callers.size() - 1 << " waiting rows stored " << back.elapsed() << " ms after datagate was back" << std::endl;
    QTest::qWait(1000); // nothing comes twice
    EXPECT_EQ(StoredCallers(), callers);
    EXPECT_EQ(ServerNotes(), LocalNotes());
}

// datagate hangs (stopped, as a hung program is) while calls come close together, after it
// served a call or before the first one: the router's events reach the clients at once, each call
// is announced within a moment of its ring, in the order of the rings, and once datagate is back
// (or replaced) every row is stored once, in order.
TEST_F(CallRoad, BurstOfCallsWhileDatagateHangsIsAnnouncedAtOnceInRingOrderAndStoredOnceItIsBack)
{
    const struct Case {
        const char* name;
        bool servedFirst;
    } cases[] = {{"after a call", true}, {"before the first call", false}};
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype storedBefore = StoredCallers().size();
        output.clear();
        StartLinehub({}, QString());
        TimeWhatIsHeard();
        QStringList callers;
        if (c.servedFirst) {
            callers.append(u"030%1"_qs.arg(++number, 4, 10, QLatin1Char('0')));
            ASSERT_TRUE(Ring(callers.back().toLatin1()));
            ASSERT_TRUE(QTest::qWaitFor([&] { return StoredCallers().size() == storedBefore + 1; }, 20000));
        }
        const qint64 datagate = test::DatagateOf(env.path(u"runtime"_qs));
        ASSERT_NE(datagate, 0);
        auto held = std::make_unique<test::THeldProcess>(static_cast<pid_t>(datagate), 5000);
        ASSERT_TRUE(held->Held());

        QStringList burst;
        QList<qint64> sent;
        for (int i = 0; i < 8; ++i) {
            burst.append(u"030%1"_qs.arg(++number, 4, 10, QLatin1Char('0')));
            sent.append(clock.elapsed());
            ASSERT_TRUE(router.Send("13.12.26 10:00:00;RING;0;" + burst.back().toLatin1() + ";98765;SIP0;\r\n"));
            QTest::qWait(200);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return std::all_of(burst.begin(), burst.end(), [&](const QString& n) { return HeardAt(n, true).has_value(); });
        }, 60000)) << NotifiedCallers().join(u' ').toStdString();
        for (qsizetype i = 0; i < burst.size(); ++i) {
            SCOPED_TRACE(burst[i].toStdString());
            const qint64 event = *HeardAt(burst[i], false) - sent[i];
            const qint64 told = *HeardAt(burst[i], true) - sent[i];
            std::printf("%s, ring %lld: router event after %lld ms, notification after %lld ms\n", c.name,
                        static_cast<long long>(i + 1), static_cast<long long>(event), static_cast<long long>(told));
            EXPECT_LT(event, 1000);
            EXPECT_LT(told, 2000);
        }
        callers += burst;
        EXPECT_EQ(NotifiedCallers(), callers);

        QElapsedTimer back;
        held.reset(); // datagate goes on, unless linehub has replaced it meanwhile
        back.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return StoredCallers().size() == storedBefore + callers.size(); }, 90000))
            << StoredCallers().size();
        std::printf("%s: every row stored %lld ms after datagate went on\n", c.name,
                    static_cast<long long>(back.elapsed()));
        QTest::qWait(1000); // nothing comes twice
        EXPECT_EQ(StoredCallers().mid(storedBefore), callers);
        TearDown();
        router.Stop();
        received.clear();
        timed.clear();
    }
}

// A stop while calls wait for a datagate that hangs has one short last try for all of them: linehub
// ends within seconds, and the next start stores every call once, in order.
TEST_F(CallRoad, StopWithCallsWaitingForAHungDatagateEndsSoonAndTheNextStartStoresThem)
{
    captureErrors = true;
    StartLinehub({}, QString());
    ASSERT_TRUE(Ring("0301111"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return StoredCallers().size() == 1; }, 20000));
    const qint64 datagate = test::DatagateOf(env.path(u"runtime"_qs));
    ASSERT_NE(datagate, 0);
    auto held = std::make_unique<test::THeldProcess>(static_cast<pid_t>(datagate), 5000);
    ASSERT_TRUE(held->Held());
    const QStringList waiting {u"0302222"_qs, u"0303333"_qs, u"0304444"_qs, u"0305555"_qs};
    for (const QString& caller : waiting)
        ASSERT_TRUE(Ring(caller.toLatin1()));

    QElapsedTimer stopping;
    stopping.start();
    ASSERT_EQ(::kill(static_cast<pid_t>(linehub->processId()), SIGTERM), 0);
    ASSERT_TRUE(linehub->waitForFinished(30000)) << output.toStdString();
    std::printf("linehub ended %lld ms after the request with %lld calls waiting\n",
                static_cast<long long>(stopping.elapsed()), static_cast<long long>(waiting.size()));
    EXPECT_LT(stopping.elapsed(), 10000) << output.toStdString();
    EXPECT_EQ(linehub->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(StoredCallers(), QStringList {u"0301111"_qs});
    held.reset();
    ::kill(static_cast<pid_t>(datagate), SIGKILL); // one that hung is gone for good

    client.reset();
    router.DropClient();
    LaunchLinehub();
    ASSERT_TRUE(router.WaitForClient(20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return StoredCallers().size() == 1 + waiting.size(); }, 60000))
        << output.toStdString();
    QTest::qWait(1000); // nothing comes twice
    EXPECT_EQ(StoredCallers(), QStringList {u"0301111"_qs} + waiting);
    EXPECT_EQ(ServerNotes(), LocalNotes());
}

// A waiting call whose note the server refuses, and no other call: it is tried ever more seldom,
// linehub stays all but idle meanwhile, and after its refusals it is put aside.
TEST_F(CallRoad, WaitingCallTheServerRefusesIsPutAsideOnItsOwnWhileLinehubStaysIdle)
{
    captureErrors = true;
    StartWithARefusedCallWaiting();
    const QString pending = clientRoot + u"inbox/pending/"_qs;
    const qint64 pid = linehub->processId();
    ASSERT_TRUE(WaitForOutput(u"Datenverbindung über datagate hergestellt"_qs, 60000)) << output.toStdString();
    QElapsedTimer watched;
    watched.start();
    const qint64 cpuBefore = CpuMs(pid);
    ASSERT_TRUE(QTest::qWaitFor([&] { return output.contains(u"given up"_qs); }, 120000)) << output.toStdString();
    const qint64 putAsideMs = watched.elapsed();
    const qint64 busyMs = CpuMs(pid) - cpuBefore;
    std::printf("refused call put aside %lld ms after datagate was there; linehub's CPU time meanwhile %lld ms (%.1f %%)\n",
                static_cast<long long>(putAsideMs), static_cast<long long>(busyMs), 100.0 * double(busyMs) / double(putAsideMs));
    EXPECT_LT(busyMs * 10, putAsideMs);
    EXPECT_EQ(QDir(pending + u"refused"_qs).entryList(QDir::Files), QStringList {u"000000000000001-000000.call"_qs});
    EXPECT_LE(output.count(u"0309999"_qs), 3) << output.toStdString(); // not a line per try

    // Nothing left to do: linehub stays idle.
    const qint64 idleBefore = CpuMs(pid);
    watched.restart();
    QTest::qWait(3000);
    const qint64 idleMs = CpuMs(pid) - idleBefore;
    std::printf("idle linehub's CPU time in %lld ms: %lld ms\n", static_cast<long long>(watched.elapsed()),
                static_cast<long long>(idleMs));
    EXPECT_LT(idleMs * 10, watched.elapsed());
    EXPECT_EQ(StoredCallers(), QStringList {u"0301111"_qs});
}

} // namespace
