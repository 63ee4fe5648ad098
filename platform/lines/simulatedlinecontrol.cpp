/*
 * Serves text requests from another process against a simulated provider. A local server's
 * connection handler reads one frame per request, runs it on this object's thread with a blocking
 * queued call, and writes the answer back as one frame. Execute parses tab-separated fields and
 * maps each verb to a provider call. Request is the matching client that connects, sends one frame
 * and waits for one answer.
 */
#include "platform/lines/simulatedlinecontrol.h"

#include "platform/channel/localchannel.h"
#include "platform/lines/simulatedlineprovider.h"

#include <QMetaObject>

namespace qn {

namespace {

constexpr int kFrameTimeoutMs = 5000;

// Reverse lookup over every enumerator's name. A name not produced by LineCallStateText, such as
// "SLEEPY", gives no state.
std::optional<TLineCallState> StateFromText(const QString& text)
{
    for (int state = 0; state <= static_cast<int>(TLineCallState::Unknown); ++state) {
        if (LineCallStateText(static_cast<TLineCallState>(state)) == text)
            return static_cast<TLineCallState>(state);
    }
    return std::nullopt;
}

QString Flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

TSimulatedLineControl::TSimulatedLineControl(TSimulatedLineProvider& provider, QString pipeName, QObject* parent)
    : QObject(parent)
    , m_provider(provider)
{
    m_server = std::make_unique<TLocalServer>(std::move(pipeName), [this](TLocalConnection& connection) {
        // Serves requests until no frame arrives within the timeout or a reply cannot be written.
        // The blocking call needs this object's thread to be running its event loop, or the pipe
        // worker waits forever.
        while (const std::optional<QByteArray> frame = connection.readFrame(kFrameTimeoutMs)) {
            QString answer;
            // The provider lives on this object's thread; the pipe worker waits for it.
            QMetaObject::invokeMethod(
                this, [&] { answer = Execute(QString::fromUtf8(*frame)); }, Qt::BlockingQueuedConnection);
            if (!connection.writeFrame(answer.toUtf8(), kFrameTimeoutMs))
                return;
        }
    }, 2);
}

TSimulatedLineControl::~TSimulatedLineControl()
{
    // Closes the server first, since its handlers call back into this object.
    m_server->close();
}

bool TSimulatedLineControl::Listen(QString* errorText)
{
    return m_server->listen(errorText);
}

QString TSimulatedLineControl::Execute(const QString& request)
{
    // Splitting always yields at least one field, so first() is valid even for an empty request.
    const QStringList fields = request.split(QLatin1Char('\t'));
    const QString& verb = fields.first();
    // RING, STATE and END require an exact field count; any other count falls through to "?".
    if (verb == u"RING" && fields.size() == 3)
        return QString::number(m_provider.RingInbound(fields[1], fields[2]));
    if (verb == u"STATE" && fields.size() == 3) {
        const std::optional<TLineCallState> state = StateFromText(fields[2]);
        // If the state name is unknown, the provider is not called. A call id that is not a number
        // parses as 0.
        return Flag(state && m_provider.SetCallState(fields[1].toInt(), *state));
    }
    if (verb == u"END" && fields.size() == 2)
        return Flag(m_provider.EndCall(fields[1].toInt()));
    // DIALLED, DROPPED and OPEN ignore any extra fields.
    if (verb == u"DIALLED") {
        QStringList lines;
        for (const auto& dial : m_provider.Dialled())
            lines << dial.device + u'\t' + dial.number + u'\t' + QString::number(dial.callId);
        return lines.join(QLatin1Char('\n'));
    }
    if (verb == u"DROPPED") {
        QStringList ids;
        for (const int id : m_provider.Dropped())
            ids << QString::number(id);
        return ids.join(QLatin1Char(','));
    }
    if (verb == u"OPEN")
        return m_provider.OpenDevices().join(QLatin1Char('\n'));
    return QStringLiteral("?");
}

std::optional<QString> TSimulatedLineControl::Request(const QString& request, const QString& pipeName,
                                                      int timeoutMs)
{
    // Any failure to connect, send or receive gives no answer instead of an error text.
    auto connection = TLocalConnection::connectTo(pipeName, timeoutMs);
    if (!connection || !connection->writeFrame(request.toUtf8(), timeoutMs))
        return std::nullopt;
    const std::optional<QByteArray> answer = connection->readFrame(timeoutMs);
    if (!answer)
        return std::nullopt;
    return QString::fromUtf8(*answer);
}

} // namespace qn
