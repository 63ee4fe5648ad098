#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace qn::test {

// Two network namespaces of the test's own, joined by a veth pair whose addresses exist
// nowhere else: a program started in the first reaches a server that the test opens in the
// second, and the test can pull the cable between them. Needs root and iproute2; without
// them Problem() says why. Everything is removed again, and so are namespaces that earlier
// runs left behind when they died.
class TNetworkNamespaces {
public:
    TNetworkNamespaces();
    ~TNetworkNamespaces();
    TNetworkNamespaces(const TNetworkNamespaces&) = delete;
    TNetworkNamespaces& operator=(const TNetworkNamespaces&) = delete;

    // Empty when the namespaces are ready.
    QString Problem() const { return m_problem; }

    // Documentation addresses: routed nowhere, and here only inside the two namespaces.
    static QString ClientAddress() { return QStringLiteral("192.0.2.1"); }
    static QString ServerAddress() { return QStringLiteral("192.0.2.2"); }

    // Program and arguments that run the given program in the client namespace.
    QString Launcher() const { return m_ip; }
    QStringList LauncherArguments(const QString& program) const;
    // Runs make with the calling thread in the server namespace: sockets made there stay there.
    bool InServerNamespace(const std::function<void()>& make) const;
    // Pulls the server's end of the cable (down) or plugs it in again (up).
    bool SetServerLink(bool up) const;

private:
    bool Ip(const QStringList& arguments, QString* error = nullptr) const;
    void RemoveLeftovers() const;

    QString m_ip;
    QString m_client;
    QString m_server;
    QString m_serverLink;
    QString m_problem;
};

} // namespace qn::test
