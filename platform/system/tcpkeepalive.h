#pragma once

#include <QtGlobal>

#include <chrono>

namespace qn {

// How a connection notices a peer that vanished without closing it (power cut, cable
// pulled, network change): probes once it has been idle, repeated a few times, and the same
// limit for data that stays unacknowledged. Seconds are the system's smallest unit here.
struct TTcpKeepAlive {
    std::chrono::seconds idle{20};
    std::chrono::seconds interval{10};
    int probes = 4;

    // A silent peer counts as gone after this long.
    std::chrono::milliseconds DeadAfter() const { return idle + interval * probes; }
};

// Switches the probes on for a connected TCP socket; false when the system refused a value.
bool SetTcpKeepAlive(qintptr socket, const TTcpKeepAlive& keepAlive);

} // namespace qn
