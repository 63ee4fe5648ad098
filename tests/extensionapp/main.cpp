// Test extension program. datagate starts it with the pipe name first, then the arguments of
// the client's "Parameter", whose first word selects the behaviour:
//   normal <n>    answers the probe, then one state line per poll ("Schritt 1" ...), the n-th
//                 done; the first line's second text is the arguments joined by "|"
//   silent        never serves its pipe
//   mute <k>      answers the probe and k polls, then answers nothing more
//   long <name>   a line per poll ("läuft") until the file <name>.release appears in the temp
//                 folder, then a done line
// Each start leaves <temp>/extension/<pid>.run with the arguments, one per line. The program
// ends by itself after 30 s at the latest.
#include "datagate/extension/extensionpipe.h"
#include "datagate/extension/extensionstateline.h"
#include "platform/system/systemfolders.h"
#include "ipc/ipcserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLifetimeMs = 30000;

QString tempFile(const QString& name)
{
    const QString folder = qn::SystemFolders::tempPath() + u"/extension"_s;
    QDir().mkpath(folder);
    return folder + u'/' + name;
}

void recordStart(const QStringList& arguments)
{
    QFile file(tempFile(QString::number(QCoreApplication::applicationPid()) + u".run"_s));
    if (file.open(QIODevice::WriteOnly))
        file.write(arguments.join(u'\n').toUtf8());
}

QString line(int step, const QString& text, bool done, const QString& text2 = {})
{
    return qn::EncodeStateLine({2, text, step + 0.5, 46000.25, done, text2});
}

class TProgram {
public:
    explicit TProgram(QStringList arguments) : m_arguments(std::move(arguments))
    {
        const QStringList words = m_arguments.join(u' ').split(u' ', Qt::SkipEmptyParts);
        m_mode = words.value(0);
        m_detail = words.value(1);
    }

    bool Serves() const { return m_mode != u"silent"; }

    // The answer to one request; false: leave it unanswered.
    bool Answer(const qn::IMessageData& request, qn::IMessageData& reply)
    {
        if (request.Data().ReadInteger(u"Command"_s) != qn::ExtensionPipe::kPollCommand)
            return true;
        const int poll = ++m_polls;
        QString raw;
        if (m_mode == u"normal") {
            raw = line(poll, u"Schritt %1: 100%"_s.arg(poll), poll >= m_detail.toInt(),
                       poll == 1 ? m_arguments.join(u'|') : QString());
        } else if (m_mode == u"mute") {
            if (poll > m_detail.toInt())
                return false;
            raw = line(poll, u"Schritt %1"_s.arg(poll), false);
        } else if (m_mode == u"long") {
            const bool released = QFile::exists(tempFile(m_detail + u".release"_s));
            raw = line(poll, released ? u"fertig"_s : u"läuft"_s, released);
        }
        reply.Data().WriteString(QLatin1StringView(qn::ExtensionPipe::kRaw), raw);
        return true;
    }

private:
    QStringList m_arguments;
    QString m_mode;
    QString m_detail;
    std::atomic<int> m_polls {0};
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    recordStart(arguments);
    QTimer::singleShot(kLifetimeMs, [] { std::_Exit(0); });
    TProgram program(arguments.mid(1));
    qn::TIPCServer server;
    server.SetServerName(arguments.value(0));
    server.SetOnExecuteRequest([&program](const qn::IMessageData& request, qn::IMessageData& reply) {
        reply.SetID(request.ID());
        if (!program.Answer(request, reply)) {
            QThread::msleep(kLifetimeMs);
            throw std::runtime_error("no answer");
        }
    });
    if (program.Serves() && !server.Start())
        return 2;
    return app.exec();
}
