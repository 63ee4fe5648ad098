#include "callpopup/rowstack.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

using namespace qn;

namespace {

// The same rows stacked the plain way: every top summed from the first row.
struct TPlainStack {
    std::vector<int> heights;

    int Top(int row) const
    {
        int top = 0;
        for (int i = 0; i < row; ++i)
            top += heights[size_t(i)];
        return top;
    }
    int RowAt(int y) const
    {
        for (int row = int(heights.size()) - 1; row >= 0; --row) {
            if (Top(row) <= y && y < Top(int(heights.size())))
                return row;
        }
        return -1;
    }
};

void ExpectSame(const TRowStack& stack, const TPlainStack& plain, const std::string& step)
{
    ASSERT_EQ(stack.Count(), int(plain.heights.size())) << step;
    for (int row = 0; row <= stack.Count(); ++row)
        ASSERT_EQ(stack.Top(row), plain.Top(row)) << step << ", row " << row;
    for (int y = -1; y <= stack.TotalHeight(); ++y)
        ASSERT_EQ(stack.RowAt(y), plain.RowAt(y)) << step << ", y " << y;
}

} // namespace

// Rows added, removed and changed near the top, the middle and the bottom (rows of height 0
// among them) leave the same tops and hits as stacking every row from the first again.
TEST(RowStack, KeepsTheTopsOfRowsStackedFromTheFirst)
{
    QRandomGenerator random(20261214);
    TRowStack stack;
    TPlainStack plain;
    auto heights = [&](int count) {
        std::vector<int> made;
        for (int i = 0; i < count; ++i)
            made.push_back(int(random.bounded(4)) * 3); // 0, 3, 6 or 9
        return made;
    };
    plain.heights = heights(5);
    stack.Reset(plain.heights);
    ExpectSame(stack, plain, "reset");
    for (int step = 0; step < 400; ++step) {
        const int count = stack.Count();
        const int kind = int(random.bounded(3));
        // Positions cluster at both ends, where the cheap side changes.
        const int where = random.bounded(2) ? int(random.bounded(qMin(count, 3) + 1))
                                            : count - int(random.bounded(qMin(count, 3) + 1));
        const std::string name = std::to_string(step) + (kind == 0 ? " insert" : kind == 1 ? " remove" : " change")
            + " at " + std::to_string(where);
        if (kind == 0 || count < 2) {
            const std::vector<int> added = heights(1 + int(random.bounded(3)));
            stack.Insert(where, added);
            plain.heights.insert(plain.heights.begin() + where, added.begin(), added.end());
        } else {
            const int first = qMin(where, count - 1);
            const int last = qMin(count - 1, first + int(random.bounded(3)));
            if (kind == 1) {
                stack.Remove(first, last);
                plain.heights.erase(plain.heights.begin() + first, plain.heights.begin() + last + 1);
            } else {
                const std::vector<int> changed = heights(last - first + 1);
                stack.Change(first, changed);
                std::copy(changed.begin(), changed.end(), plain.heights.begin() + first);
            }
        }
        ExpectSame(stack, plain, name);
    }
}
