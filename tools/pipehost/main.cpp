// pipehost: stand-in for the pipe host of the other suite. Relays every pipe-host message
// to the other connected programs until the system asks it to end.
#include "platform/processes/terminationsignal.h"
#include "tools/pipehost/pipehostrelay.h"

#include <QCoreApplication>
#include <QLoggingCategory>

using namespace qn;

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
    const int exitCode = QCoreApplication::exec();
    relay.Close();
    return exitCode;
}
