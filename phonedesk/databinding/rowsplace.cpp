/*
 * Restores a user's place in a list after its rows were read anew. The shift between old and new
 * rows comes from the current row's key, or else from the first shown row that is found. Every row
 * not found by key moves by that shift and is clamped to the list. The top is the first shown row
 * still present, less the unloaded rows shown above it, and a list at its very top stays there.
 * Selection ranges and the anchor move by the same shift, and ranges wholly outside the list are
 * dropped.
 */
#include "phonedesk/databinding/rowsplace.h"

#include <algorithm>
#include <optional>

namespace qn {

TRowsPlaceFound FindRowsPlace(const TRowsPlace& place, int count, const TFindKeyedRow& find)
{
    TRowsPlaceFound found;
    // No rows: top 0, no current row, no selection and no anchor.
    if (count <= 0)
        return found;
    // Clamps a row into 0..count-1, so lookup starts and results never point past the list.
    const auto within = [count](int row) { return std::clamp(row, 0, count - 1); };

    // How far the records moved: the current row's, else the top row's.
    std::optional<int> shift;
    if (place.current.row >= 0 && place.current.key.isValid()) {
        // The lookup starts at the old row, clamped. For example, if row 45 held key 1045 and that
        // key is now at 47, the shift is 2.
        if (const int row = find(place.current.key, within(place.current.row)); row >= 0) {
            found.current = row;
            shift = row - place.current.row;
        }
    }

    const int oldTop = place.shown.empty() ? 0 : place.shown.front().row;
    std::optional<int> top;
    int unknownAbove = 0; // rows shown above that were not loaded: they keep their space
    for (const TKeyedRow& shown : place.shown) {
        // At the top nothing is looked up, and the top stays 0 whatever was added above.
        if (oldTop == 0)
            break;
        if (!shown.key.isValid()) {
            ++unknownAbove;
            continue;
        }
        // The lookup starts where the known shift would put the row.
        if (const int row = find(shown.key, within(shown.row + shift.value_or(0))); row >= 0) {
            // Unloaded rows shown above the first found one keep their space: with rows 40 and 41
            // unloaded and row 42's key now at 45, the top becomes 43.
            top = row - unknownAbove;
            // When no current row was found, the first shown row that is found sets the shift.
            if (!shift)
                shift = row - shown.row;
            break;
        }
    }
    // Rows that were never loaded were not seen: the list stays at their place.
    const bool anyKnown = std::any_of(place.shown.begin(), place.shown.end(),
                                      [](const TKeyedRow& shown) { return shown.key.isValid(); });
    if (oldTop == 0)
        found.top = 0;
    else
        found.top = within(top.value_or(anyKnown ? oldTop + shift.value_or(0) : oldTop));

    // A current row whose record is gone keeps its old number, moved by the shift and clamped.
    if (found.current < 0 && place.current.row >= 0)
        found.current = within(place.current.row + shift.value_or(0));
    for (const auto& [first, last] : place.selected) {
        // Each range moves by the shift and is cut to the list. For example, 95..99 in a list of
        // 97 rows becomes 95..96, and a range wholly outside the list is dropped.
        const int from = std::max(first + shift.value_or(0), 0);
        const int to = std::min(last + shift.value_or(0), count - 1);
        if (from <= to)
            found.selected.emplace_back(from, to);
    }
    if (place.anchor >= 0)
        found.anchor = within(place.anchor + shift.value_or(0));
    return found;
}

} // namespace qn
