/*
 * Turns SIGTERM and SIGINT into Received through a socket pair: the handler writes a byte to one
 * end, and a notifier on the object's thread drains the other end and emits. The global write end
 * limits the handlers to one object at a time.
 */
#include "platform/processes/terminationsignal.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qn {

namespace {

// Written by the handler, read by the notifier; one object at a time holds it.
int g_writeEnd = -1;

extern "C" void OnTermination(int)
{
    const int saved = errno;
    const char byte = 1;
    if (g_writeEnd >= 0)
        [[maybe_unused]] const auto written = ::write(g_writeEnd, &byte, 1);
    errno = saved;
}

} // namespace

struct TTerminationSignal::Impl {
    int fds[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier;
};

TTerminationSignal::TTerminationSignal(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Impl>())
{
    // Non-blocking ends let the handler's write fail instead of blocking when the buffer is full,
    // and let the drain loop stop once nothing is left.
    if (g_writeEnd >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, d->fds) != 0)
        return;
    g_writeEnd = d->fds[0];
    d->notifier = std::make_unique<QSocketNotifier>(d->fds[1], QSocketNotifier::Read);
    connect(d->notifier.get(), &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        // Draining every pending byte makes signals that came together emit once, and keeps the
        // notifier from firing again for them.
        while (::read(d->fds[1], buffer, sizeof buffer) > 0) {
        }
        Q_EMIT Received();
    });
    struct sigaction action {};
    action.sa_handler = OnTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

TTerminationSignal::~TTerminationSignal()
{
    if (d->fds[0] < 0)
        return;
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    g_writeEnd = -1;
    d->notifier.reset();
    ::close(d->fds[0]);
    ::close(d->fds[1]);
}

bool TTerminationSignal::IsInstalled() const
{
    return d->notifier != nullptr;
}

} // namespace qn
