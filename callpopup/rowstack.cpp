/*
 * Keeps one more row top than heights, each top being the one above plus that row's height. Tops
 * are stored against whatever value the front holds, so restacking upwards may move the front,
 * even below zero, and Top subtracts it. Insert, Remove and Change first edit the heights, then
 * restack only the side that Upwards picks.
 */
#include "callpopup/rowstack.h"

#include <algorithm>

namespace qn {

int TRowStack::RowAt(int y) const
{
    if (y < 0 || y >= TotalHeight())
        return -1;
    // The last top not below the point.
    const auto next = std::upper_bound(m_tops.begin(), m_tops.end(), m_tops.front() + y);
    // Heights 3, 0, 6 give tops 0, 3, 3, 9; y 3 finds index 3, so row 2 and never the zero-high
    // row 1.
    return int(next - m_tops.begin()) - 1;
}

void TRowStack::StackUpFrom(int last)
{
    for (int row = last; row >= 0; --row)
        m_tops[size_t(row)] = m_tops[size_t(row) + 1] - m_heights[size_t(row)];
}

void TRowStack::StackDownFrom(int first)
{
    for (size_t row = size_t(first); row < m_heights.size(); ++row)
        m_tops[row + 1] = m_tops[row] + m_heights[row];
}

void TRowStack::Reset(const std::vector<int>& heights)
{
    m_heights.assign(heights.begin(), heights.end());
    m_tops.assign(m_heights.size() + 1, 0);
    StackDownFrom(0);
}

void TRowStack::Insert(int first, const std::vector<int>& heights)
{
    if (heights.empty())
        return;
    const int last = first + int(heights.size()) - 1;
    m_heights.insert(m_heights.begin() + first, heights.begin(), heights.end());
    if (Upwards(first, last)) {
        // The row that was at "first" keeps its top; the new rows and those above are stacked on it.
        m_tops.insert(m_tops.begin() + first, heights.size(), 0);
        StackUpFrom(last);
    } else {
        // Downwards: the top of "first" stays put, and every row from it on is stacked again.
        m_tops.insert(m_tops.begin() + first + 1, heights.size(), 0);
        StackDownFrom(first);
    }
}

void TRowStack::Remove(int first, int last)
{
    if (first > last)
        return;
    const bool upwards = Upwards(first, last);
    m_heights.erase(m_heights.begin() + first, m_heights.begin() + last + 1);
    if (upwards) {
        m_tops.erase(m_tops.begin() + first, m_tops.begin() + last + 1);
        // With first 0 this is -1 and no top moves: the front simply becomes the old top of the
        // row that followed.
        StackUpFrom(first - 1);
    } else {
        m_tops.erase(m_tops.begin() + first + 1, m_tops.begin() + last + 2);
        StackDownFrom(first);
    }
}

void TRowStack::Change(int first, const std::vector<int>& heights)
{
    if (heights.empty())
        return;
    const int last = first + int(heights.size()) - 1;
    std::copy(heights.begin(), heights.end(), m_heights.begin() + first);
    if (Upwards(first, last))
        StackUpFrom(last);
    else
        StackDownFrom(first);
}

} // namespace qn
