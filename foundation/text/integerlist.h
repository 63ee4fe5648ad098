#pragma once

#include <QList>

#include <stdexcept>

namespace qn {

// A list of 32-bit integers. Get raises std::out_of_range for a bad index.
class TIntegerList {
public:
    int Count() const { return int(m_items.size()); }
    qint32 Get(int index) const;
    // Appends and returns the index.
    int Add(qint32 value);
    // Index of the first occurrence, -1 when absent.
    int IndexOf(qint32 value) const { return int(m_items.indexOf(value)); }
    // Removes the first occurrence; returns its index, -1 when absent.
    int Remove(qint32 value);
    void Clear() { m_items.clear(); }

private:
    QList<qint32> m_items;
};

} // namespace qn
