// The notifier's list: one notification into lists of 0, 1 000 and 10 000 lines (only the new
// line is measured, so the time stays nearly flat), a full re-measure of 10 000 lines after a
// resize, and the time from a router's RING through a real linehub to callpopup's new line.
#include "callpopup/basisaccounts.h"
#include "callpopup/messagelistmodel.h"
#include "callpopup/messagelistview.h"
#include "callpopup/notificationprocessor.h"
#include "callpopup/notifierwindow.h"
#include "ipc/hubprotocol.h"
#include "ipc/streamstorage.h"
#include "linehub/calls/localsetup.h"
#include "wire/fieldstructure.h"
#include "wire/recordrows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include "tests/support/waituntil.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using namespace qn;
using qn::test::WaitUntil;

// Shared by the hub message in Notification and by the lines that Fill inserts, so that the
// measured line and the lines already in the list are laid out from the same markup.
const QString kTemplate = QStringLiteral(
    "<FONT  color=\"#000099FF\" size=\"14\" face=\"Tahoma\"><B>[NAME]</FONT><BR></B><FONT  color=\"#000099FF\" "
    "size=\"10\" face=\"Tahoma\"><IND x=\"20\"><b>[CALLFROM]</b><BR><IMG src=\"idx:0\"  align=\"middle\"><IND "
    "x=\"22\"><FONT color=\"#808080\">[TIME] [DATE]</Font>");

// Builds one hub message as a router call would give it: a signal sent to Dest 8000 from Source
// 9000, carrying the template, the field layout and one record streamed with those same fields.
// Only MSGUID changes between calls, so each message differs from the one before.
TStreamStorage Notification(int uid)
{
    const QList<TFieldDef> fields = {{QStringLiteral("MSGUID"), ftString, 40}, {QStringLiteral("MSGTYPE"), ftInteger, 0},
        {QStringLiteral("MSGFROM"), ftString, 100}, {QStringLiteral("ANAME"), ftString, 100},
        {QStringLiteral("DATE"), ftDateTime, 0}};
    TRecordRows rows(fields);
    // The values follow the order of fields: MSGUID, MSGTYPE, MSGFROM, ANAME, DATE.
    rows.Append({QString::number(uid), 2, QStringLiteral("0301234567"), QStringLiteral("Müller"), 46100.4});
    TStreamStorage message;
    message.WriteInteger(hub::value::Dest, 8000);
    message.WriteInteger(hub::value::Source, 9000);
    message.WriteBoolean(hub::value::Signal, true);
    message.WriteString(hub::value::HTMLNotifier, kTemplate);
    message.WriteStream(hub::value::Struct, WriteFieldStructure(fields));
    message.WriteStream(hub::value::DataSet, WriteRecordStream(fields, rows));
    return message;
}

// Every line is inserted at row 0, so earlier lines move down. With 3 lines, "Zeile 2" ends in row
// 0 and "Zeile 0" in row 2.
void Fill(TQNNotifier& window, int lines)
{
    TNItem item;
    item.Template = kTemplate;
    for (int i = 0; i < lines; ++i)
        window.InsertLine(0, QStringLiteral("<b>Zeile %1</b><BR>0301234567").arg(i), item);
    // Showing sizes the list, which measures every line again after a pause; that belongs to
    // the first show (see BM_RemeasureAfterResize), not to the notifications timed after it.
    const int measured = window.List().Lines().MeasureCount();
    window.ShowNotifier();
    QCoreApplication::processEvents();
    // Waits until the count has grown by at least one measure per inserted line, for at most 10 s.
    // With no lines there is nothing to wait for, and the count would not grow.
    if (lines > 0)
        WaitUntil([&] { return window.List().Lines().MeasureCount() >= measured + lines; }, 10000);
}

void BM_NotificationIntoList(benchmark::State& state)
{
    TQNNotifier window;
    Fill(window, int(state.range(0)));
    TBasisAccounts accounts;
    TNotificationProcessor processor(window, accounts, [] { return std::nullopt; });
    int uid = 1000000;
    for (auto _ : state) {
        // Building the message is left out of the time. The first message carries uid 1000001.
        state.PauseTiming();
        const TStreamStorage message = Notification(++uid);
        state.ResumeTiming();
        processor.HandleHubMessage(message);
        // Processing events is timed with the handling, so that the figure includes the new line's
        // layout and paint.
        QCoreApplication::processEvents(); // lay out and paint
    }
}
BENCHMARK(BM_NotificationIntoList)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The widths alternate between 500 and 377 while the height stays 374, so every resize really
// changes the size. Only the first run of Fill waits for the show's own re-measure.
void BM_RemeasureAfterResize(benchmark::State& state)
{
    TQNNotifier window;
    Fill(window, int(state.range(0)));
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        window.resize(wide ? 500 : 377, 374);
        // The remeasure is called directly rather than after the resize timer's pause, so that the
        // pause is not timed.
        window.List().Lines().RemeasureAll(); // what the resize timer does
        window.List().doItemsLayout();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_RemeasureAfterResize)->Arg(10000)->Unit(benchmark::kMillisecond);

// linehub starts callpopup itself; callpopup's line log arrives on linehub's standard error.
void BM_RingToNewLine(benchmark::State& state)
{
    QTcpServer router;
    router.listen(QHostAddress::LocalHost);
    // The setup is saved under the temporary QN_COMMON_DOCUMENTS set in main. It points linehub at
    // this local server as the router, and it has to be on disk before linehub starts.
    TLocalSetup setup(QString::fromLocal8Bit(qgetenv("QN_COMMON_DOCUMENTS")) + QStringLiteral("/QN-ClientRoot/default/"));
    setup.UseFritzAsInline = true;
    setup.FritzHost = QStringLiteral("127.0.0.1");
    setup.FritzPort = router.serverPort();
    setup.Save();

    QProcess pipehost;
    pipehost.start(QCoreApplication::applicationDirPath() + QStringLiteral("/pipehost"), QStringList());
    QProcess linehub;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qn.callpopup.lines.debug=true"));
    environment.insert(QStringLiteral("QN_CALLER_NAME_WAIT_MS"), QStringLiteral("0"));
    linehub.setProcessEnvironment(environment);
    int lines = 0;
    QObject::connect(&linehub, &QProcess::readyReadStandardError, [&] {
        lines += int(linehub.readAllStandardError().count("line 0 inserted"));
    });
    linehub.start(QCoreApplication::applicationDirPath() + QStringLiteral("/linehub"), QStringList());
    // linehub is ready once it has connected to the local router, for which it gets up to 30 s.
    if (!WaitUntil([&] { return router.hasPendingConnections(); }, 30000, 2)) {
        state.SkipWithError("linehub not ready");
        return;
    }
    QTcpSocket* socket = router.nextPendingConnection();
    QElapsedTimer clock;
    clock.start();
    int call = 0;
    for (auto _ : state) {
        const int before = lines;
        const qint64 start = clock.nsecsElapsed();
        // Each RING carries a different caller number: the first iteration sends "0301100001".
        socket->write("13.12.26 10:00:00;RING;0;0301" + QByteArray::number(100000 + ++call) + ";98765;SIP0;\r\n");
        socket->flush();
        if (!WaitUntil([&] { return lines > before; }, 10000, 2)) {
            state.SkipWithError("no line");
            break;
        }
        // The measured time runs from the write to the moment the line count grows, converted from
        // ns to seconds for UseManualTime.
        state.SetIterationTime(double(clock.nsecsElapsed() - start) / 1e9);
    }
    // linehub gets 10 s to end on its own before it is killed.
    linehub.terminate();
    if (!linehub.waitForFinished(10000))
        linehub.kill();
    pipehost.terminate();
    pipehost.waitForFinished(5000);
}
BENCHMARK(BM_RingToNewLine)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // An offscreen platform is the default, unless the caller has already chosen one, so the
    // benchmark also runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The folder lives for all of main. The variables are set before any benchmark runs, so the
    // child processes started from systemEnvironment see them too.
    QTemporaryDir root;
    for (const char* name : {"QN_RUNTIME_DIR", "QN_COMMON_DOCUMENTS", "QN_TEMP", "QN_CONFIG_DIR"})
        qputenv(name, QFile::encodeName(root.path()));
    qputenv("QN_REGISTRY", QFile::encodeName(root.filePath(QStringLiteral("registry.txt"))));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
