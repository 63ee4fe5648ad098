/*
 * Turns SO_KEEPALIVE on and copies idle, interval and probe count into the TCP keep-alive options,
 * plus TCP_USER_TIMEOUT where it exists. Each value is clamped to fit a positive int, and the
 * result is true only if every setsockopt succeeded.
 */
#include "platform/system/tcpkeepalive.h"

#include <algorithm>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace qn {

namespace {

bool SetOption(qintptr socket, int level, int name, long long value)
{
    // Zero or negative values become 1, and too-large ones stop at the largest int.
    const int option = static_cast<int>(std::clamp<long long>(value, 1, 0x7FFFFFFF));
    return ::setsockopt(static_cast<int>(socket), level, name, &option, sizeof option) == 0;
}

} // namespace

bool SetTcpKeepAlive(qintptr socket, const TTcpKeepAlive& keepAlive)
{
    if (socket < 0)
        return false;
    bool ok = SetOption(socket, SOL_SOCKET, SO_KEEPALIVE, 1);
    // The call comes before "&& ok", so every option is still tried after one fails.
    ok = SetOption(socket, IPPROTO_TCP, TCP_KEEPIDLE, keepAlive.idle.count()) && ok;
    ok = SetOption(socket, IPPROTO_TCP, TCP_KEEPINTVL, keepAlive.interval.count()) && ok;
    ok = SetOption(socket, IPPROTO_TCP, TCP_KEEPCNT, keepAlive.probes) && ok;
#ifdef TCP_USER_TIMEOUT
    // Also bounds a peer that stops acknowledging while data is on the way.
    ok = SetOption(socket, IPPROTO_TCP, TCP_USER_TIMEOUT, keepAlive.DeadAfter().count()) && ok;
#endif
    return ok;
}

} // namespace qn
