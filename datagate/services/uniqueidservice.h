#pragma once

#include <QString>

#include <mutex>

namespace qn {

// Ids of the messages datagate starts: "1", "2", ... safe from any thread.
class TUniqueIDService {
public:
    QString NextID();

private:
    std::mutex m_lock;
    quint64 m_counter = 0;
};

} // namespace qn
