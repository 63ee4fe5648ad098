/*
 * Keeps up to kMaxIdle connected connections, newest last, and hands them out again by folder.
 * Give ends a connection's session before keeping it and drops the oldest connection when the pool
 * is full.
 */
#include "datagate/engine/connectionpool.h"

#include "datagate/engine/adsdatabaseerror.h"

namespace qn {

std::unique_ptr<TAdsConnection> TConnectionPool::Take(const QString& folder)
{
    // The search runs from the back, so the connection given back most recently for the folder is
    // reused first.
    for (auto idle = m_idle.rbegin(); idle != m_idle.rend(); ++idle) {
        if ((*idle)->ConnectPath() == folder) {
            std::unique_ptr<TAdsConnection> connection = std::move(*idle);
            // std::next(idle).base() is the forward iterator to the element that idle points at.
            m_idle.erase(std::next(idle).base());
            return connection;
        }
    }
    auto connection = std::make_unique<TAdsConnection>();
    connection->SetConnectPath(folder);
    return connection;
}

void TConnectionPool::Give(std::unique_ptr<TAdsConnection> connection)
{
    if (!connection || !connection->IsConnected())
        return;
    try {
        connection->EndSession();
    } catch (const EADSDatabaseError&) {
        return; // closed by its destructor, which tries once more
    }
    if (int(m_idle.size()) >= kMaxIdle)
        m_idle.erase(m_idle.begin());
    m_idle.push_back(std::move(connection));
}

} // namespace qn
