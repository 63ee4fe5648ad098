#pragma once

#include "datagate/engine/adsconnection.h"

#include <QString>

#include <memory>
#include <vector>

namespace qn {

// Open connections kept for reuse by short-lived users such as paged cursors: opening one
// reads the schema again and starts with a cold page cache, which costs more than a page of
// a search. A connection is used by one owner at a time; it comes back without an open
// transaction or record locks. Not thread-safe: the owner serialises Take and Give.
class TConnectionPool {
public:
    static constexpr int kMaxIdle = 4;

    // An idle connection on the folder, else a new one set to it (connected by the caller).
    std::unique_ptr<TAdsConnection> Take(const QString& folder);
    // Keeps the connection if it is still usable and there is room, else closes it.
    void Give(std::unique_ptr<TAdsConnection> connection);
    int IdleCount() const { return int(m_idle.size()); }

private:
    std::vector<std::unique_ptr<TAdsConnection>> m_idle; // newest last
};

} // namespace qn
