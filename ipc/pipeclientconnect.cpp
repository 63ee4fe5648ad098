/*
 * Keeps a program's link to the pipe host. Connect opens the named pipe, starting the pipe host
 * program when the options allow it. Both send methods call Connect before writing, so a lost pipe
 * is reopened by the next message. Received frames go through HandlePipeMessage to the owner's
 * callback, and pipe errors go to HandlePipeError, which reconnects a bounded number of times.
 * m_destroying, set first in the destructor, silences both handlers.
 */
#include "ipc/pipeclientconnect.h"

#include "platform/system/messagepump.h"
#include "platform/processes/processlauncher.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>

namespace qn {

Q_LOGGING_CATEGORY(lcPipeConnect, "qn.transport.pipehost")

namespace {

constexpr int kBrokenPipe = 109;

// A result element as text; an array (no text form) gives an empty text.
QString ElementText(const TVariant& value)
{
    if (value.IsArray())
        return {};
    try {
        return value.ToString();
    } catch (...) {
        return {};
    }
}

} // namespace

TPipeClientConnect::TPipeClientConnect(TClientMessageCallback callback, const TIdentity& identity,
                                       TPipeConnectOptions options)
    : TBaseClientConnect(std::move(callback), identity)
    , m_options(std::move(options))
    , m_pipe(m_options.pipeName, m_options.writeTimeoutMs)
{
    m_pipe.SetMessageHandler([this](const QByteArray& message) { HandlePipeMessage(message); });
    m_pipe.SetErrorHandler([this](int code) { HandlePipeError(code); });
    Connect();
}

TPipeClientConnect::~TPipeClientConnect()
{
    // Set before the wait so that deliveries and errors raised inside it are dropped and nothing
    // reconnects during destruction.
    m_destroying = true;
    WaitWritten();
}

QString TPipeClientConnect::PipeHostExePath()
{
    return ProcessLauncher::programPath(pipehost::kProgramFileName);
}

bool TPipeClientConnect::Connect()
{
    if (m_pipe.Connect(m_options.openTimeoutMs))
        return true;
    const QString program = m_options.programPath.isEmpty() ? PipeHostExePath() : m_options.programPath;
    if (!m_options.startProgram || m_destroying || m_pipe.ShuttingDown() || !QFileInfo(program).isFile())
        return false;
    QString error;
    const qint64 pid = ProcessLauncher::start(program, {}, QFileInfo(program).absolutePath(), &error);
    if (pid == 0) {
        qCWarning(lcPipeConnect) << "pipe host not started:" << error;
        return false;
    }
    m_startedPid = pid;
    QElapsedTimer waited;
    waited.start();
    // With the defaults, a failed round takes up to 1000 ms of opening plus 100 ms of events, so
    // the 10000 ms start wait allows about ten opens.
    while (!m_pipe.Connect(m_options.openTimeoutMs)) {
        if (waited.elapsed() >= m_options.startWaitMs || PumpMessagesFor(m_options.retryPumpMs))
            break;
    }
    return m_pipe.Connected();
}

bool TPipeClientConnect::Send(QByteArrayView message)
{
    if (!Connect())
        return false;
    return m_pipe.Write(message.toByteArray());
}

bool TPipeClientConnect::SendToDestinations(QByteArrayView message, const QList<qint32>& destinations)
{
    if (!Connect())
        return false;
    TTransportHeader header;
    if (!ReadTransportHeader(message, header))
        return false;
    // The builder put the sender's id where each copy's destination goes.
    const qint32 source = header.Destination;
    const QByteArrayView payload = message.sliced(TTransportHeader::kSize);
    QByteArray copy;
    // An empty destination list writes nothing and still returns true; a failed copy stops the
    // rest.
    for (const qint32 destination : destinations) {
        WriteTransportMessage(header.Command, destination, header.Reserved, source, header.Kind, copy, payload);
        if (!Send(copy))
            return false;
    }
    return true;
}

void TPipeClientConnect::WaitWritten()
{
    if (!m_pipe.WaitWritten(m_options.waitWrittenMs))
        qCWarning(lcPipeConnect) << m_pipe.PendingWrites() << "messages to the pipe host not written";
}

void TPipeClientConnect::HandlePipeMessage(const QByteArray& message)
{
    if (m_destroying)
        return;
    TTransportHeader header;
    if (!ReadTransportHeader(message, header) || header.Kind == TTransportHeader::kKindNothing)
        return;
    if (!m_callback)
        return;
    const QByteArrayView rest = QByteArrayView(message).sliced(TTransportHeader::kSize);
    if (header.Kind != TTransportHeader::kKindMessage) {
        m_callback(header, nullptr, {}, {}, rest);
        return;
    }
    const TInternalMessage imp = ReadInternalMessage(rest);
    TClientBackData back {NewResultArray()};
    // At most kResultArraySize values are copied; the tests show 30 values keeping the first 21,
    // and 3 values leaving the other elements empty.
    for (qsizetype i = 0; i < qMin(imp.Values.size(), kResultArraySize); ++i)
        back.Values[i] = imp.Values[i];
    m_callback(header, &back, ElementText(back.Values[kResultError]), ElementText(back.Values[kResultStatus]), {});
}

void TPipeClientConnect::HandlePipeError(int code)
{
    if (m_destroying || m_pipe.ShuttingDown())
        return;
    // With maxReconnects 20, broken-pipe errors raise the count from 0 to 20, each with a
    // reconnect. The next error finds 20, shows the failure and makes the count 21, after which no
    // error passes either test. Other codes below the limit are ignored.
    if (m_reconnects < m_options.maxReconnects && code == kBrokenPipe) {
        PumpMessagesFor(m_options.reconnectPumpMs);
        Connect();
        ++m_reconnects;
        return;
    }
    if (m_reconnects != m_options.maxReconnects)
        return;
    ++m_reconnects; // shown once; later errors are ignored
    if (m_showFailure)
        m_showFailure(pipehost::kBlockedText);
    else
        qCWarning(lcPipeConnect).noquote() << pipehost::kBlockedText;
}

} // namespace qn
