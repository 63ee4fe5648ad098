#pragma once

#include <QtGlobal>

#include <deque>
#include <vector>

namespace qn {

// Heights of rows lying one under the other, and the top of each. The tops are kept against
// an origin that may move, so adding or changing rows costs as much as the rows on the shorter
// side of the change: a row added above all others costs the same in a list of any length.
class TRowStack {
public:
    int Count() const { return int(m_heights.size()); }
    int Height(int row) const { return m_heights[size_t(row)]; }
    // The top of a row; Top(Count()) is the height of all rows.
    int Top(int row) const { return int(m_tops[size_t(row)] - m_tops.front()); }
    int TotalHeight() const { return Top(Count()); }
    // The row under a point "y" pixels below the first top; -1 outside all rows.
    int RowAt(int y) const;

    void Reset(const std::vector<int>& heights);
    void Insert(int first, const std::vector<int>& heights);
    void Remove(int first, int last);
    // New heights for the rows from "first" on.
    void Change(int first, const std::vector<int>& heights);

private:
    // Sets the tops again around rows first..last, whose heights changed, from the side with
    // fewer rows: "upwards" from the top of the row under them, else from the top of "first".
    bool Upwards(int first, int last) const { return first < Count() - 1 - last; }
    void StackUpFrom(int last);
    void StackDownFrom(int first);

    std::deque<int> m_heights;
    std::deque<qint64> m_tops{0}; // one more than the rows
};

} // namespace qn
