/*
 * Bounds-checked access, append and first-match removal over a QList of qint32.
 */
#include "foundation/text/integerlist.h"

#include <string>

namespace qn {

qint32 TIntegerList::Get(int index) const
{
    // Negative and past-end indexes both throw, with the index in the message.
    if (index < 0 || index >= m_items.size())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return m_items[index];
}

int TIntegerList::Add(qint32 value)
{
    m_items.append(value);
    return int(m_items.size() - 1);
}

int TIntegerList::Remove(qint32 value)
{
    const int index = IndexOf(value);
    if (index >= 0)
        m_items.removeAt(index);
    return index;
}

} // namespace qn
