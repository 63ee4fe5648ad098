/*
 * Carries out one extension run on the calling thread. TRun::Execute checks the named mutex, finds
 * the program, starts it with a fresh pipe name, probes the pipe until it answers, and then Poll
 * asks for state lines until one says done. Its waits and pipe exchanges go through the shared
 * TRunStop, so a stop from the runner cuts short whichever phase is under way. datagate's own
 * messages reach the client through the same post callback as the program's lines. TRun keeps
 * references to the request and the context, so both must outlive the call to RunExtension.
 */
#include "datagate/extension/extensionrun.h"

#include "datagate/extension/extensionarguments.h"
#include "datagate/extension/extensionlookup.h"
#include "datagate/extension/extensionpipe.h"
#include "datagate/extension/extensionstateline.h"
#include "datagate/extension/runstop.h"
#include "foundation/timers/clock.h"
#include "platform/processes/namedmutex.h"
#include "platform/processes/processlauncher.h"

#include "foundation/text/datetime.h"

#include <QElapsedTimer>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace qn {

QString ExtensionTexts::DisplayName(const QString& appName)
{
    QString name;
    // Keeps every character except those in Qt's Other_Control category; for example, a name
    // containing a tab between "Tool" and "X" becomes "ToolX".
    for (const QChar c : appName) {
        if (c.category() != QChar::Other_Control)
            name += c;
    }
    return name;
}

QString ExtensionTexts::AlreadyRunning(const QString& appName)
{
    return DisplayName(appName) + u" kann nur einmal gleichzeitig ausgeführt werden"_s;
}

QString ExtensionTexts::NoAnswer(const QString& appName)
{
    return DisplayName(appName) + u" keine Antwort"_s;
}

QString ExtensionTexts::NotResponding(const QString& appName)
{
    return DisplayName(appName) + u" reagiert nicht"_s;
}

namespace {

class TRun {
public:
    TRun(const TExtensionStart& request, const TExtensionRunContext& context)
        : m_request(request), m_context(context), m_stop(*context.stop)
    {
    }

    void Execute()
    {
        if (!m_request.mutex.isEmpty()) {
            TNamedMutex mutex(m_request.mutex);
            // When another holder owns the named mutex, the client gets an AlreadyRunning line and
            // no program is started.
            if (!mutex.tryLock()) {
                PostOwn(ExtensionTexts::AlreadyRunning(m_request.appName));
                return;
            }
        }
        const QString pipe = ExtensionPipe::NewPipeName();
        const QString program = LookupExtension(m_request.appName, m_context.programFolder);
        if (program.isEmpty()) {
            Log(u"Erweiterung nicht im Programmordner: "_s + ExtensionTexts::DisplayName(m_request.appName));
            PostOwn(ExtensionTexts::NoAnswer(m_request.appName));
            return;
        }
        // Checked before launching, so a stop that has already come starts no new process.
        if (m_stop.Stopped())
            return;
        QString error;
        const qint64 pid =
            ProcessLauncher::start(program, QStringList {pipe} + ExtensionArguments(m_request.parameter), {}, &error);
        if (pid == 0)
            Log(u"Erweiterung nicht gestartet: "_s + program + u": "_s + error);
        const TStartedProcess process = ProcessLauncher::identify(pid);
        // Wait returns false when the stop comes during the start pause, and the run then ends
        // without posting anything.
        if (!m_stop.Wait(m_context.timings.startPauseMs))
            return;
        if (!Probe(pipe)) {
            // After a stop the run ends quietly; only a real lack of answer terminates the program
            // and posts NoAnswer.
            if (m_stop.Stopped())
                return;
            ProcessLauncher::terminate(process);
            PostOwn(ExtensionTexts::NoAnswer(m_request.appName));
            return;
        }
        Poll(pipe);
    }

private:
    bool Probe(const QString& pipe)
    {
        // Sends up to probeTries probe messages, each with its own answer timeout and probePauseMs
        // between them; the defaults allow 10 tries with 100 ms pauses.
        for (int attempt = 0; attempt < m_context.timings.probeTries; ++attempt) {
            if (Send(pipe, NewMessage()))
                return true;
            if (!m_stop.Wait(m_context.timings.probePauseMs))
                return false;
        }
        return false;
    }

    void Poll(const QString& pipe)
    {
        const int interval = m_context.timings.pollMs;
        QElapsedTimer elapsed;
        elapsed.start();
        // The first polls follow each other at once, then one per interval; a late poll is
        // made up at once. Between polls the run sleeps (and wakes for the stop).
        qint64 next = -2 * qint64(interval);
        while (!m_stop.Stopped()) {
            const qint64 now = elapsed.elapsed();
            if (now < next) {
                // Wait returns early on stop, and the loop condition then ends the poll.
                m_stop.Wait(int(next - now));
                continue;
            }
            IMessageData poll = NewMessage();
            poll.Data().WriteInteger(QLatin1StringView(ExtensionPipe::kCommand), ExtensionPipe::kPollCommand);
            const std::optional<IMessageData> reply = Send(pipe, poll);
            // A missing reply ends the run; NotResponding is posted only if no stop has come.
            if (!reply) {
                if (!m_stop.Stopped())
                    PostOwn(ExtensionTexts::NotResponding(m_request.appName));
                return;
            }
            if (PostLines(reply->Data().ReadString(QLatin1StringView(ExtensionPipe::kRaw))))
                return;
            next += interval;
        }
    }

    // True when one of the lines says the program is done.
    bool PostLines(const QString& raw)
    {
        bool done = false;
        // Splits on CRLF, CR or LF and skips empty pieces, so "a\r\n\r\nb" posts "a" and "b".
        // Every line is posted, including lines that do not parse as state lines.
        for (const QString& line : raw.split(QRegularExpression(u"\r\n|\r|\n"_s), Qt::SkipEmptyParts)) {
            m_context.post(m_request.uid, line);
            const std::optional<TStateItem> item = ReadStateLine(line);
            // The loop goes on after a done line, so later lines of the same reply are still
            // posted.
            done = done || (item && item->done);
        }
        return done;
    }

    std::optional<IMessageData> Send(const QString& pipe, const IMessageData& message)
    {
        return ExtensionPipe::Exchange(pipe, message, m_context.timings.answerTimeoutMs, m_stop);
    }

    // Probes and polls share one counter, which starts at 1 for each run.
    IMessageData NewMessage() { return IMessageData(QString::number(++m_messageCount)); }

    void PostOwn(const QString& text)
    {
        // A null clock in the context means the system clock is used.
        const IClock& clock = m_context.clock ? *m_context.clock : SystemClock();
        m_context.post(m_request.uid, DatagateStateLine(text, DateTimeFromQDateTime(clock.LocalTime())));
    }

    void Log(const QString& text)
    {
        if (m_context.log)
            m_context.log(text);
    }

    const TExtensionStart& m_request;
    const TExtensionRunContext& m_context;
    TRunStop& m_stop;
    int m_messageCount = 0;
};

} // namespace

void RunExtension(const TExtensionStart& request, const TExtensionRunContext& context)
{
    TRun(request, context).Execute();
}

} // namespace qn
