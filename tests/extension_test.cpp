// Extension programs started and polled by a real datagate: the test program in
// build/bin/Extension/ plays a normal, a silent and a stalling extension.
#include "datagate/extension/extensionstateline.h"
#include "platform/processes/namedmutex.h"
#include "platform/processes/processlauncher.h"
#include "platform/processes/processstat_posix.h"
#include "platform/system/systemfolders.h"
#include "tests/support/datagateprogram.h"
#include "tests/support/servicecall.h"
#include "tests/support/tempenv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

#include <unistd.h>

using namespace qn;
using namespace Qt::StringLiterals;

namespace {

// One wait for polling loops, service calls and the datagate program alike.
constexpr int kWaitMs = 20000;
const QString kApp = u"qn_extensionapp"_s;

// An environment variable set for the lifetime of the object (datagate inherits it).
class ScopedEnv {
public:
    // Records the old value and whether the variable existed before overwriting it, so the
    // destructor can tell unset apart from set-to-empty.
    ScopedEnv(const char* name, const QByteArray& value) : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept; callers pass string literals, which outlive the object.
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};

// Checks done before the deadline, so a condition that already holds returns true even with a zero
// timeout; otherwise it re-checks every 10 ms and returns false once the deadline has passed.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

// Turns each state line into its text, or "<kein Zustand>" when it does not parse, joined with " /
// ". For example, three steps become "Schritt 1: 100% / Schritt 2: 100% / Schritt 3: 100%",
// readable both in comparisons and in failure messages.
std::string Texts(const QStringList& lines)
{
    QStringList texts;
    for (const QString& line : lines) {
        const std::optional<TStateItem> item = ReadStateLine(line);
        texts << (item ? item->text : u"<kein Zustand>"_s);
    }
    return texts.join(u" / "_s).toStdString();
}

class ExtensionProcesses : public ::testing::Test {
protected:
    // Members are built in declaration order (env, m_poll, m_timeout, program), so both variables
    // are set before program is constructed and before SetUp connects.
    explicit ExtensionProcesses(const QByteArray& answerTimeoutMs = "1000") : m_timeout("QN_EXTENSION_TIMEOUT_MS", answerTimeoutMs) {}

    void SetUp() override { ASSERT_TRUE(program.connect()); }

    // Every .run file left in the run folder stands for a started test program, and each is killed
    // with SIGKILL so none outlives its test.
    void TearDown() override
    {
        // Test programs still running are ended (each ends by itself after 30 s as well).
        for (const qint64 pid : StartedPids())
            ::kill(pid_t(pid), SIGKILL);
    }

    // Sends a call to the extension service over the data pipe with empty lists and the named
    // values, waiting up to kWaitMs for the answer.
    test::TServiceAnswer Call(const QString& function, std::initializer_list<std::pair<const char*, QString>> values)
    {
        return test::CallDirectService(program.io.DataPipe(),
                                       test::ServiceCall(u"KBMMW_EXTENSIONSERVICE"_s, function, {}, {}, values), kWaitMs);
    }

    test::TServiceAnswer Start(const QString& uid, const QString& appName, const QString& parameter,
                               const QString& mutex = {})
    {
        return Call(u"START"_s, {{"UID", uid}, {"AppName", appName}, {"Parameter", parameter}, {"Caption", u"Titel"_s},
                                 {"Mutex", mutex}});
    }

    // A transport or service error is only recorded as a failure; the value list is still
    // returned, and is empty in that case.
    QStringList State(const QString& uid)
    {
        const test::TServiceAnswer answer = Call(u"STATE"_s, {{"UID", uid}});
        EXPECT_TRUE(answer.transportError.isEmpty() && answer.info.Error.isEmpty())
            << qPrintable(answer.transportError + answer.info.Error);
        return answer.item.Values().List();
    }

    // Every line of the key until one says done.
    QStringList LinesUntilDone(const QString& uid)
    {
        QStringList lines;
        // The waitUntil result is ignored; on timeout the lines gathered so far are returned, and
        // the callers' size or text checks expose the shortfall. Lines are appended across calls
        // because each State call yields only what has come since the last one.
        waitUntil([&] {
            lines << State(uid);
            return !lines.isEmpty() && ReadStateLine(lines.last()) && ReadStateLine(lines.last())->done;
        });
        return lines;
    }

    QString RunFolder() const { return SystemFolders::tempPath() + u"/extension"_s; }

    // The test programs started so far (each leaves <pid>.run).
    QList<qint64> StartedPids() const
    {
        QList<qint64> pids;
        for (const QString& name : QDir(RunFolder()).entryList({u"*.run"_s}, QDir::Files))
            pids << name.chopped(4).toLongLong();
        return pids;
    }

    test::TempEnv env;
    // A 20 ms poll interval keeps the waits in these tests short.
    ScopedEnv m_poll {"QN_EXTENSION_POLL_MS", "20"};
    ScopedEnv m_timeout;
    test::TDatagateProgram program {kWaitMs};
};

TEST_F(ExtensionProcesses, ANormalRunGivesItsLinesInOrderOnce)
{
    // "normal 3" makes the program report three steps, the last one marked done.
    const test::TServiceAnswer started = Start(u"U1"_s, u"qn_extensionapp.exe"_s, u"normal 3"_s);
    ASSERT_TRUE(started.transportError.isEmpty());
    EXPECT_EQ(started.info.Error, QString());
    EXPECT_EQ(started.item.Values().Values(u"AppName"_s), u"qn_extensionapp.exe"); // the values as sent
    EXPECT_EQ(started.item.Values().Values(u"Parameter"_s), u"normal 3");

    const QStringList lines = LinesUntilDone(u"U1"_s);
    ASSERT_EQ(lines.size(), 3) << Texts(lines);
    EXPECT_EQ(Texts(lines), "Schritt 1: 100% / Schritt 2: 100% / Schritt 3: 100%");
    const TStateItem first = *ReadStateLine(lines.first());
    EXPECT_EQ(first, (TStateItem {2, u"Schritt 1: 100%"_s, 1.5, 46000.25, false, u"normal 3"_s})); // one argument
    // Once the done line has been fetched, the key has nothing left to report.
    EXPECT_TRUE(State(u"U1"_s).isEmpty());

    // Quoted parts are separate arguments; the pipe name came first.
    Start(u"U2"_s, kApp, u"\"normal\" 1 \"zwei Worte\""_s);
    const QStringList quoted = LinesUntilDone(u"U2"_s);
    ASSERT_EQ(quoted.size(), 1);
    EXPECT_EQ(ReadStateLine(quoted.first())->text2, u"normal|1|zwei Worte");
    // U1 and U2 each started one program, so two .run files are expected.
    ASSERT_TRUE(waitUntil([&] { return StartedPids().size() == 2; }));
    for (const qint64 pid : StartedPids()) {
        QFile run(RunFolder() + u'/' + QString::number(pid) + u".run"_s);
        ASSERT_TRUE(run.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(run.readAll()).section(u'\n', 0, 0).endsWith(u".QNSRVEXTENSION"));
    }
}

TEST_F(ExtensionProcesses, ASilentProgramGetsNoAnswerAndIsEnded)
{
    Start(u"S"_s, kApp, u"silent"_s);
    const QStringList lines = LinesUntilDone(u"S"_s);
    ASSERT_EQ(lines.size(), 1);
    const TStateItem item = *ReadStateLine(lines.first());
    // Kind 1 marks the error line that stands in for the missing answer.
    EXPECT_EQ(item.kind, 1);
    EXPECT_EQ(item.text, u"qn_extensionapp keine Antwort");
    const QList<qint64> pids = StartedPids();
    ASSERT_EQ(pids.size(), 1);
    // A silent program is not left running; it must exit within 5 s.
    EXPECT_TRUE(ProcessLauncher::waitForExit(pids.first(), 5000));
}

TEST_F(ExtensionProcesses, AProgramThatStopsAnsweringIsReported)
{
    Start(u"M"_s, kApp, u"mute 2"_s);
    const QStringList lines = LinesUntilDone(u"M"_s);
    // "mute 2" reports two steps and then stops answering, which after the 1000 ms answer timeout
    // yields the closing line.
    EXPECT_EQ(Texts(lines), "Schritt 1 / Schritt 2 / qn_extensionapp reagiert nicht");
}

TEST_F(ExtensionProcesses, AHeldMutexStartsNothing)
{
    TNamedMutex held(u"QN-Erweiterung-Test"_s);
    // While this process holds the named mutex, a start naming the same mutex must not launch
    // anything.
    ASSERT_TRUE(held.tryLock());
    Start(u"X"_s, kApp, u"normal 1"_s, u"QN-Erweiterung-Test"_s);
    EXPECT_EQ(Texts(LinesUntilDone(u"X"_s)), "qn_extensionapp kann nur einmal gleichzeitig ausgeführt werden");
    EXPECT_TRUE(StartedPids().isEmpty());

    held.unlock();
    // The same UID is reused once the mutex is free, and this time the program runs.
    Start(u"X"_s, kApp, u"normal 1"_s, u"QN-Erweiterung-Test"_s);
    EXPECT_EQ(Texts(LinesUntilDone(u"X"_s)), "Schritt 1: 100%");
}

TEST_F(ExtensionProcesses, ProgramsOutsideTheProgramFoldersAreRefused)
{
    // A working extension program, but where a client named it.
    const QString outside = env.path(u"elsewhere/qn_outside"_s);
    QDir().mkpath(env.path(u"elsewhere"_s));
    // The copy works as an extension program, so the refusal comes from its location alone.
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + u"/Extension/"_s + kApp, outside));
    Start(u"O"_s, outside, u"normal 1"_s);
    EXPECT_EQ(Texts(LinesUntilDone(u"O"_s)), QString(outside + u" keine Antwort"_s).toStdString());
    // Control characters of the name never reach the line, where a backspace would split it.
    Start(u"O"_s, u"qn_\bout\x01side"_s, u"normal 1"_s);
    EXPECT_EQ(Texts(LinesUntilDone(u"O"_s)), "qn_outside keine Antwort");
    // Neither refused start left a .run file, so nothing was launched.
    EXPECT_TRUE(StartedPids().isEmpty());
}

TEST_F(ExtensionProcesses, ElevenLongRunsTenAtOnceTheLastWhenOneEnds)
{
    for (int i = 0; i < 11; ++i)
        Start(u"L%1"_s.arg(i), kApp, u"long L%1"_s.arg(i));
    QSet<QString> reporting;
    const auto collect = [&] {
        for (int i = 0; i < 11; ++i) {
            if (!State(u"L%1"_s.arg(i)).isEmpty())
                reporting.insert(u"L%1"_s.arg(i));
        }
    };
    ASSERT_TRUE(waitUntil([&] {
        collect();
        return reporting.size() == 10;
    }));
    // If L10 is still silent after this, it is being held back, not merely starting late.
    QThread::msleep(300); // fifteen poll intervals
    collect();
    EXPECT_EQ(reporting.size(), 10);
    EXPECT_FALSE(reporting.contains(u"L10"_s));
    EXPECT_EQ(StartedPids().size(), 10);

    // Creating the empty file L0.release is what lets L0 end, which frees a slot for L10.
    QFile release(SystemFolders::tempPath() + u"/extension/L0.release"_s);
    ASSERT_TRUE(release.open(QIODevice::WriteOnly));
    release.close();
    EXPECT_TRUE(waitUntil([&] { return !State(u"L10"_s).isEmpty(); }));
    // The eleventh .run file shows that L10 has now been started.
    EXPECT_EQ(StartedPids().size(), 11);
}

TEST_F(ExtensionProcesses, RunsSleepBetweenPolls)
{
    // Overrides the fixture's 20 ms only for the second datagate below; being destroyed first, it
    // restores "20" before the fixture tears down.
    const ScopedEnv slowPolls("QN_EXTENSION_POLL_MS", "1000");
    // The fixture's datagate started with 20 ms polls, so a separate one is needed to see the slow
    // interval.
    test::TDatagateProgram gate(kWaitMs);
    ASSERT_TRUE(gate.connect());
    const auto cpuTicks = [pid = gate.io.DatagatePid()] {
        const QList<QByteArray> fields = ProcessStatFields(pid);
        return fields.value(11).toLongLong() + fields.value(12).toLongLong(); // user and system time
    };
    ASSERT_TRUE(test::CallDirectService(gate.io.DataPipe(),
                                        test::ServiceCall(u"KBMMW_EXTENSIONSERVICE"_s, u"START"_s, {}, {},
                                                          {{"UID", u"P"_s}, {"AppName", kApp}, {"Parameter", u"long P"_s}}))
                    .transportError.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return StartedPids().size() == 1; }));
    QThread::msleep(300); // the first polls follow each other at once
    const qint64 before = cpuTicks();
    QThread::msleep(1500);
    // Allows a quarter second of CPU time in 1.5 s; at 100 ticks per second the limit is 25 ticks.
    EXPECT_LT(cpuTicks() - before, sysconf(_SC_CLK_TCK) / 4) << "datagate ran while waiting for the next poll";
}

// A poll that waits for its answer for long must not hold up datagate's end.
class ExtensionProcessesSlowAnswers : public ExtensionProcesses {
protected:
    // A 30 s answer timeout keeps a poll of a mute program waiting far longer than the 3 s that
    // ending may take.
    ExtensionProcessesSlowAnswers() : ExtensionProcesses("30000") {}
};

TEST_F(ExtensionProcessesSlowAnswers, DatagatesEndEndsItsRunsAtOnce)
{
    Start(u"E"_s, kApp, u"mute 1"_s);
    // Waits for the first reported step, so the program has answered once and is now mute while a
    // poll waits on it.
    ASSERT_TRUE(waitUntil([&] { return !State(u"E"_s).isEmpty(); }));
    const qint64 datagate = program.io.DatagatePid();
    QElapsedTimer ending;
    ending.start();
    program.io.SendStopConnector();
    EXPECT_TRUE(ProcessLauncher::waitForExit(datagate, 10000));
    // Ending must not wait out the pending 30 s answer timeout.
    EXPECT_LT(ending.elapsed(), 3000);
}

} // namespace
