#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace qn {

class TLocalServer;
class TSimulatedLineProvider;

// Lets another process drive a simulated line provider over a local channel, for tests
// that start the real line server. One text request per frame, fields separated by tabs:
//   RING <device> <caller id>   -> the new call's number (0: no line listens)
//   STATE <call> <state name>   -> "1" or "0"
//   END <call>                  -> "1" or "0"
//   DIALLED                     -> one "<device> <number> <call>" line per placed call
//   DROPPED                     -> the numbers of the calls hung up, comma separated
//   OPEN                        -> one line per open line: its device
// The provider is touched only on the thread that made this object.
class TSimulatedLineControl : public QObject {
    Q_OBJECT
public:
    static QString DefaultPipeName() { return QStringLiteral("qn-simulated-line"); }

    TSimulatedLineControl(TSimulatedLineProvider& provider, QString pipeName = DefaultPipeName(),
                          QObject* parent = nullptr);
    ~TSimulatedLineControl() override;

    bool Listen(QString* errorText = nullptr);

    // The answer to a request, carried out on this object's thread.
    QString Execute(const QString& request);

    // Client side: sends one request and waits for the answer.
    static std::optional<QString> Request(const QString& request, const QString& pipeName = DefaultPipeName(),
                                          int timeoutMs = 5000);

private:
    TSimulatedLineProvider& m_provider;
    std::unique_ptr<TLocalServer> m_server;
};

} // namespace qn
