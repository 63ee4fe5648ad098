/*
 * Tests FindRowsPlace on a list of records 1000 to 1099 that changes by adding records in front or
 * at the end and by removing rows. Each case checks the top, current row and selection found, that
 * every lookup starts inside the new list, and that the number of lookups stays small.
 */
#include "phonedesk/databinding/rowsplace.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qn;

namespace {

using TRanges = std::vector<std::pair<int, int>>;

// Records 1000 to 1099 in rows 0 to 99; the user looks at rows 40 to 49 with row 45 current
// and rows 44 to 46 selected.
constexpr int kRows = 100;
// The key a row holds before any change: row r holds 1000 + r.
int KeyBefore(int row)
{
    return 1000 + row;
}

// Shows ten rows from top; with loaded false their keys are invalid, while the current row always
// has its key, and the anchor is left at -1.
TRowsPlace LookingAt(int top, int current, TRanges selected, bool loaded = true)
{
    TRowsPlace place;
    for (int row = top; row < top + 10; ++row)
        place.shown.push_back({row, loaded ? QVariant(KeyBefore(row)) : QVariant()});
    place.current = {current, QVariant(KeyBefore(current))};
    place.selected = std::move(selected);
    return place;
}

} // namespace

TEST(RowsPlace, TheSameRecordsAreFoundWhereverTheRowsMoved)
{
    const struct {
        const char* name;
        TRowsPlace place;
        std::vector<int> keysNow; // the records in their rows now
        int top;
        int current;
        TRanges selected;
    } cases[] = {
        {"two added above", LookingAt(40, 45, {{44, 46}}), {1, 2}, 42, 47, {{46, 48}}},
        {"at the top, one added above", LookingAt(0, 0, {{0, 0}}), {1}, 0, 1, {{1, 1}}},
        {"the top row gone", LookingAt(40, 45, {{45, 45}}), {-40}, 40, 44, {{44, 44}}},
        {"the top rows gone, one added above", LookingAt(40, 45, {{45, 45}}), {1, -40, -41}, 41, 44, {{44, 44}}},
        {"the current row gone", LookingAt(40, 45, {{44, 46}}), {-45}, 40, 45, {{44, 46}}},
        {"one added above, the current row gone", LookingAt(40, 45, {{45, 45}}), {1, -45}, 41, 46, {{46, 46}}},
        {"rows shown were not loaded", LookingAt(40, 5, {{5, 5}}, false), {1}, 40, 6, {{6, 6}}},
        {"one added below", LookingAt(40, 45, {{44, 46}}), {200}, 40, 45, {{44, 46}}},
        {"the last rows gone", LookingAt(90, 99, {{95, 99}}), {-99, -98, -97}, 90, 96, {{95, 96}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Positive entries are new records (below 100: in front, else at the end), negative
        // ones rows whose records are gone.
        std::vector<int> now;
        // Row 0 always keeps its record, since -0 cannot mark it as gone.
        for (int row = 0; row < kRows; ++row) {
            if (std::find(c.keysNow.begin(), c.keysNow.end(), -row) == c.keysNow.end() || row == 0)
                now.push_back(KeyBefore(row));
        }
        // Records below kRows go in front one after another, each later one ahead of the earlier.
        // For example, in "the top rows gone, one added above", removing rows 40 and 41 leaves
        // 1042 at 40; record 1 in front then moves it to 41, the expected top, and moves 1045 to
        // 44.
        for (int change : c.keysNow) {
            if (change > 0 && change < kRows)
                now.insert(now.begin(), change);
            else if (change >= kRows)
                now.push_back(change);
        }
        int lookups = 0;
        const TRowsPlaceFound found = FindRowsPlace(c.place, int(now.size()), [&](const QVariant& key, int near) {
            ++lookups;
            // The starting row handed to each lookup must lie within the new list.
            EXPECT_GE(near, 0);
            EXPECT_LT(near, int(now.size()));
            const auto at = std::find(now.begin(), now.end(), key.toInt());
            return at == now.end() ? -1 : int(at - now.begin());
        });
        EXPECT_EQ(found.top, c.top);
        EXPECT_EQ(found.current, c.current);
        EXPECT_EQ(found.selected, c.selected);
        // The current row and the ten shown rows need at most eleven lookups, which is within this
        // cap.
        EXPECT_LE(lookups, 12);
    }
}

TEST(RowsPlace, AnEmptyListHasNoCurrentRow)
{
    // The lookup would answer row 0, but a list of no rows returns before any lookup is made.
    const TRowsPlaceFound found = FindRowsPlace(LookingAt(40, 45, {{44, 46}}), 0, [](const QVariant&, int) { return 0; });
    EXPECT_EQ(found.top, 0);
    EXPECT_EQ(found.current, -1);
    EXPECT_TRUE(found.selected.empty());
}
