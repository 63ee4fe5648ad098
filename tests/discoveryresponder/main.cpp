// Stand-in for a server that answers discovery probes:
//   qn_discoveryresponder <payload>   listens on 127.0.0.1 at a free port, prints "PORT <n>",
//                                     then "PROBE" for each probe, each answered with the payload
#include "dataclient/discovery/discoveryanswer.h"

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fputs("usage: qn_discoveryresponder <payload>\n", stderr);
        return 2;
    }
    const QByteArray answer = qn::DiscoveryAnswerDatagram(args[1].toLatin1());
    QUdpSocket socket;
    if (!socket.bind(QHostAddress::LocalHost, 0))
        return 1;
    QObject::connect(&socket, &QUdpSocket::readyRead, [&] {
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram probe = socket.receiveDatagram();
            if (probe.data() != qn::kDiscoveryProbe)
                continue;
            std::puts("PROBE");
            std::fflush(stdout);
            socket.writeDatagram(answer, probe.senderAddress(), probe.senderPort());
        }
    });
    std::printf("PORT %u\n", unsigned(socket.localPort()));
    std::fflush(stdout);
    return app.exec();
}
