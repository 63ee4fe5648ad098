/*
 * Builds a client and a server network namespace named after the test's pid and links them with a
 * veth pair addressed in one /24. Every change runs through the ip program, whose error text
 * becomes Problem(). Namespaces left by dead test runs are deleted first, and the destructor
 * deletes both namespaces. InServerNamespace moves only the calling thread into the server
 * namespace and back.
 */
#include "tests/support/netnamespaces.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace qn::test {

namespace {

const QString kPrefix = QStringLiteral("qntest-");
const QString kNamespaceFolder = QStringLiteral("/run/netns/");

// Owns a read-only file descriptor and closes it on scope exit; get() is negative when the open
// failed.
class TFd {
public:
    explicit TFd(const QString& path) : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)) {}
    ~TFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

TNetworkNamespaces::TNetworkNamespaces()
{
    m_ip = QStandardPaths::findExecutable(QStringLiteral("ip"));
    // Falls back to /usr/sbin and /sbin when ip is not on the PATH.
    if (m_ip.isEmpty())
        m_ip = QStandardPaths::findExecutable(QStringLiteral("ip"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (m_ip.isEmpty()) {
        m_problem = QStringLiteral("iproute2 (ip) is not installed");
        return;
    }
    if (::geteuid() != 0) {
        m_problem = QStringLiteral("making network namespaces needs root");
        return;
    }
    // Cleaning up before the names are chosen keeps /run/netns free of namespaces from dead runs.
    RemoveLeftovers();
    const QString pid = QString::number(QCoreApplication::applicationPid());
    m_client = kPrefix + pid + QStringLiteral("-c");
    m_server = kPrefix + pid + QStringLiteral("-s");
    // Pid 4242, for example, gives namespaces qntest-4242-c and qntest-4242-s and links qnc4242
    // and qns4242.
    const QString clientLink = QStringLiteral("qnc") + pid;
    m_serverLink = QStringLiteral("qns") + pid;
    const QString net = QStringLiteral("/24");
    QString error;
    // Each step runs only if the one before succeeded, and error keeps the failing command; the
    // server end comes up last through SetServerLink, the same call that later pulls the cable.
    const bool ready = Ip({QStringLiteral("netns"), QStringLiteral("add"), m_client}, &error)
        && Ip({QStringLiteral("netns"), QStringLiteral("add"), m_server}, &error)
        && Ip({QStringLiteral("link"), QStringLiteral("add"), clientLink, QStringLiteral("netns"), m_client,
               QStringLiteral("type"), QStringLiteral("veth"), QStringLiteral("peer"), QStringLiteral("name"),
               m_serverLink, QStringLiteral("netns"), m_server},
              &error)
        && Ip({QStringLiteral("-n"), m_client, QStringLiteral("addr"), QStringLiteral("add"),
               ClientAddress() + net, QStringLiteral("dev"), clientLink},
              &error)
        && Ip({QStringLiteral("-n"), m_server, QStringLiteral("addr"), QStringLiteral("add"),
               ServerAddress() + net, QStringLiteral("dev"), m_serverLink},
              &error)
        && Ip({QStringLiteral("-n"), m_client, QStringLiteral("link"), QStringLiteral("set"), clientLink,
               QStringLiteral("up")},
              &error)
        && Ip({QStringLiteral("-n"), m_client, QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"),
               QStringLiteral("up")},
              &error)
        && SetServerLink(true);
    if (!ready)
        m_problem = QStringLiteral("network namespaces cannot be made here: ") + error;
}

TNetworkNamespaces::~TNetworkNamespaces()
{
    // Removing a namespace takes its end of the veth pair, and so the pair, with it.
    for (const QString& name : {m_client, m_server}) {
        // Names are empty when the constructor stopped early; a namespace that is already gone is
        // skipped.
        if (!name.isEmpty() && QFile::exists(kNamespaceFolder + name))
            Ip({QStringLiteral("netns"), QStringLiteral("delete"), name});
    }
}

void TNetworkNamespaces::RemoveLeftovers() const
{
    static const QRegularExpression ours(u"^qntest-(\\d+)-[cs]$"_qs);
    for (const QString& name : QDir(kNamespaceFolder).entryList(QDir::Files | QDir::System)) {
        const QRegularExpressionMatch match = ours.match(name);
        // Only names of this pattern whose pid has no /proc entry, that is whose run has ended,
        // are deleted; namespaces of tests still running are kept.
        if (match.hasMatch() && !QFile::exists(QStringLiteral("/proc/") + match.captured(1)))
            Ip({QStringLiteral("netns"), QStringLiteral("delete"), name});
    }
}

bool TNetworkNamespaces::Ip(const QStringList& arguments, QString* error) const
{
    QProcess ip;
    ip.start(m_ip, arguments);
    // Also false when ip cannot start or runs past 10 s; ip's standard error goes into error for
    // the message.
    const bool ok = ip.waitForFinished(10000) && ip.exitStatus() == QProcess::NormalExit && ip.exitCode() == 0;
    if (!ok && error != nullptr)
        *error = u"ip "_qs + arguments.join(u' ') + u": "_qs + QString::fromLocal8Bit(ip.readAllStandardError()).trimmed();
    return ok;
}

QStringList TNetworkNamespaces::LauncherArguments(const QString& program) const
{
    return {QStringLiteral("netns"), QStringLiteral("exec"), m_client, program};
}

bool TNetworkNamespaces::InServerNamespace(const std::function<void()>& make) const
{
    // Opened before the switch, so the thread can go back to its own namespace after make.
    const TFd own(QStringLiteral("/proc/thread-self/ns/net"));
    const TFd server(kNamespaceFolder + m_server);
    if (own.get() < 0 || server.get() < 0 || ::setns(server.get(), CLONE_NEWNET) != 0)
        return false;
    make();
    return ::setns(own.get(), CLONE_NEWNET) == 0;
}

bool TNetworkNamespaces::SetServerLink(bool up) const
{
    return Ip({QStringLiteral("-n"), m_server, QStringLiteral("link"), QStringLiteral("set"), m_serverLink,
               up ? QStringLiteral("up") : QStringLiteral("down")});
}

} // namespace qn::test
