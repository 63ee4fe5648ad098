// pipehost: stand-in for the pipe host of the other suite. Relays every pipe-host message
// to the other connected programs; ends when the system or relauncher asks it to, or once
// no program has been connected for a while (QN_PIPEHOST_IDLE_MS, 30 s).
#include "platform/processes/helpermarker.h"
#include "platform/processes/terminationsignal.h"
#include "tools/pipehost/pipehostidle.h"
#include "tools/pipehost/pipehostrelay.h"

#include <QCoreApplication>
#include <QLoggingCategory>

using namespace qn;

namespace {

std::chrono::milliseconds IdleTime()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("QN_PIPEHOST_IDLE_MS", &ok);
    return std::chrono::milliseconds(ok && ms > 0 ? ms : 30000);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TTerminationSignal termination;
    QObject::connect(&termination, &TTerminationSignal::Received, &app, &QCoreApplication::quit);

    TPipeHostRelay relay;
    QString error;
    if (!relay.Listen(&error)) {
        qWarning().noquote() << "pipehost:" << error;
        return 1; // another pipe host serves the pipe
    }
    const auto marker = CarryHelperMarker(PipeHostWindowClass());
    TPipeHostIdle idle([&relay] { return relay.ConnectionCount(); }, IdleTime());
    QObject::connect(&idle, &TPipeHostIdle::Idle, &app, &QCoreApplication::quit);
    const int exitCode = QCoreApplication::exec();
    relay.Close();
    return exitCode;
}
