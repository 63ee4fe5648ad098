#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <mutex>

namespace qn {

class IClock;

// The state lines waiting for their clients, under each client's key. A line that nobody
// fetched for more than five whole minutes is dropped.
class TExtensionOutQueue {
public:
    explicit TExtensionOutQueue(const IClock& clock) : m_clock(clock) {}

    void Post(const QString& uid, const QString& line);
    // Takes every line of the key, oldest first.
    QStringList Fetch(const QString& uid);
    int Count();

private:
    void DropExpired();

    struct TEntry {
        QString line;
        QString uid;
        qint64 arrivedMs = 0;
    };

    const IClock& m_clock;
    std::mutex m_lock;
    std::deque<TEntry> m_entries;
};

} // namespace qn
