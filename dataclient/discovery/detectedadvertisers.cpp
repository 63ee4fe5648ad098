/*
 * Keeps one entry per sender address. A repeat sender overwrites its name and port in place, even
 * when the list is full. A new sender is appended only while fewer than kMaxEntries are held.
 */
#include "dataclient/discovery/detectedadvertisers.h"

namespace qn {

TDetectedAdvertisers::Outcome TDetectedAdvertisers::Take(const QString& address, const TDiscoveryAnswer& answer)
{
    for (TDetectedAdvertiser& item : m_items) {
        if (item.address == address) {
            item.name = answer.name;
            item.port = answer.port;
            return Outcome::Updated;
        }
    }
    if (m_items.size() >= kMaxEntries)
        return Outcome::Refused;
    m_items.append({address, answer.name, answer.port});
    return Outcome::Added;
}

} // namespace qn
