/*
 * Keeps posted state lines in arrival order in one deque under one mutex. Every public call first
 * drops expired lines from the front. Post then appends, Fetch removes and returns one key's lines
 * while keeping the rest in order, and Count reports what is left.
 */
#include "datagate/extension/extensionoutqueue.h"

#include "foundation/timers/clock.h"

namespace qn {

namespace {

constexpr qint64 kMinuteMs = 60000;
// Age is counted in whole minutes by integer division, and a line goes only when that count
// exceeds 5. So 359,999 ms gives 5 and stays, while 360,000 ms gives 6 and is dropped.
constexpr qint64 kKeptWholeMinutes = 5;

} // namespace

void TExtensionOutQueue::Post(const QString& uid, const QString& line)
{
    std::lock_guard lock(m_lock);
    DropExpired();
    m_entries.push_back({line, uid, m_clock.TickCount()});
}

QStringList TExtensionOutQueue::Fetch(const QString& uid)
{
    std::lock_guard lock(m_lock);
    DropExpired();
    QStringList lines;
    std::deque<TEntry> kept;
    // Keys compare exactly, so "a" never takes the lines of "A". The unmatched entries are moved
    // into a new deque in their old order.
    for (TEntry& entry : m_entries) {
        if (entry.uid == uid)
            lines << entry.line;
        else
            kept.push_back(std::move(entry));
    }
    m_entries.swap(kept);
    return lines;
}

int TExtensionOutQueue::Count()
{
    std::lock_guard lock(m_lock);
    DropExpired();
    return int(m_entries.size());
}

void TExtensionOutQueue::DropExpired()
{
    const qint64 now = m_clock.TickCount();
    // Lines arrive in time order: the expired ones are at the front.
    while (!m_entries.empty() && (now - m_entries.front().arrivedMs) / kMinuteMs > kKeptWholeMinutes)
        m_entries.pop_front();
}

} // namespace qn
