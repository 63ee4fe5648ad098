#pragma once

#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

namespace qn {

// A row of a list and the key of the record it showed (invalid: the row was not loaded).
struct TKeyedRow {
    int row = -1;
    QVariant key;
};

// Where a user stands in a list of records: the rows shown from the top down, the current
// row and the selected rows, with the keys of their records, so that the list can stand on
// the same records again once its rows were read anew.
struct TRowsPlace {
    std::vector<TKeyedRow> shown;
    TKeyedRow current;
    std::vector<std::pair<int, int>> selected; // ranges of rows, first and last
    int anchor = -1; // where a selection by Shift starts
};

// The same place among the rows as they are now.
struct TRowsPlaceFound {
    int top = 0;
    int current = -1;
    std::vector<std::pair<int, int>> selected;
    int anchor = -1;
};

// Finds the row that holds a key, looking from a row near it (-1: gone).
using TFindKeyedRow = std::function<int(const QVariant& key, int near)>;

// The place among count rows: the current row is found by its key; the first of the rows
// shown that is still there comes to the top (so a row that is gone leaves the one after it
// in its place), a list at its very top stays there (rows added above come into sight); the
// selection and its anchor move with the current row. A row not found keeps its distance to
// the others.
TRowsPlaceFound FindRowsPlace(const TRowsPlace& place, int count, const TFindKeyedRow& find);

} // namespace qn
