#include "dataset/rowslots.h"

#include <gtest/gtest.h>

#include <random>

using namespace qn;

namespace {

using TRow = TRowSlots::TRow;
constexpr size_t K = TRowSlots::kChunkSize;

TRow NewRow() { return std::make_shared<TRecordData>(nullptr, 0, 0); }

// Compares every slot of the list with the plain vector it must act like.
void ExpectSameAs(const TRowSlots& slots, const std::vector<TRow>& model, size_t from)
{
    ASSERT_EQ(slots.Size(), model.size());
    std::vector<const TRecordData*> visited;
    slots.ForEachRow(from, [&](TRecordData& row) { visited.push_back(&row); });
    std::vector<const TRecordData*> expected;
    for (size_t i = 0; i < model.size(); ++i) {
        if (slots.At(i) != model[i] || slots.Has(i) != (model[i] != nullptr))
            FAIL() << "slot " << i << " differs";
        if (i >= from && model[i] != nullptr)
            expected.push_back(model[i].get());
    }
    EXPECT_EQ(visited, expected) << "rows from " << from;
    EXPECT_FALSE(slots.Has(model.size()));
    EXPECT_EQ(slots.At(model.size()), nullptr);
}

struct TSlotCase {
    const char* name;
    unsigned seed;
    size_t emptySlots; // the list starts as this many empty slots
    size_t near;       // most operations land within this many slots of an end or a chunk border
    int steps;
};

// Random inserts, erases, sets, clears of slots and resizes against a std::vector model.
TEST(RowSlots, ActsLikeAVectorOfRowsUnderRandomOperations)
{
    const TSlotCase cases[] = {
        { "small lists across chunk borders", 1, 0, 3 * K, 3000 },
        { "a short list around one border", 2, K - 2, 4, 2000 },
        { "two million empty slots", 3, 2000000, 2 * K, 60 },
        { "a million empty slots, rows far apart", 4, 1200000, 600000, 100 },
    };
    for (const TSlotCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(c.seed);
        const auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n)(random); };
        // An index near the start, the end or a chunk border (within 0..size).
        const auto place = [&](size_t size) {
            const size_t anchor = std::min(size, std::array<size_t, 3> { 0, size, pick(size) / K * K }[pick(2)]);
            const size_t offset = pick(std::min(c.near, size));
            return pick(1) != 0 ? std::min(anchor + offset, size) : anchor - std::min(anchor, offset);
        };
        TRowSlots slots;
        std::vector<TRow> model(c.emptySlots);
        slots.Resize(c.emptySlots);
        for (int step = 0; step < c.steps; ++step) {
            const size_t size = model.size();
            const size_t at = place(size);
            switch (pick(6)) {
            case 0:
            case 1: {
                const TRow row = pick(3) != 0 ? NewRow() : nullptr;
                EXPECT_EQ(slots.Insert(at, row), row);
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), row);
                break;
            }
            case 2:
                if (at < size) {
                    EXPECT_EQ(slots.Erase(at), model[at]);
                    model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
                }
                break;
            case 3:
            case 4:
                if (at < size) {
                    const TRow row = pick(3) != 0 ? NewRow() : nullptr;
                    slots.Set(at, row);
                    model[at] = row;
                }
                break;
            case 5: {
                const size_t count = pick(4) == 0 ? pick(c.emptySlots + 4 * K) : place(size + 2 * K);
                slots.Resize(count);
                model.resize(count);
                break;
            }
            default:
                slots.Reserve(pick(2 * size));
            }
            if (step % 29 == 0 || size < 2 * K) {
                SCOPED_TRACE(step);
                ASSERT_NO_FATAL_FAILURE(ExpectSameAs(slots, model, place(model.size())));
            }
        }
        ASSERT_NO_FATAL_FAILURE(ExpectSameAs(slots, model, 0));
        slots.Clear();
        model.clear();
        ASSERT_NO_FATAL_FAILURE(ExpectSameAs(slots, model, 0));
    }
}

// A row leaving the list is let go of: nothing keeps it alive but its other holders.
TEST(RowSlots, DroppedRowsAreLetGo)
{
    TRowSlots slots;
    slots.Resize(5 * K);
    const std::weak_ptr<TRecordData> erased = slots.Insert(K - 1, NewRow());
    const std::weak_ptr<TRecordData> cut = slots.Insert(3 * K + 1, NewRow());
    const std::weak_ptr<TRecordData> overwritten = slots.Insert(0, NewRow());
    const TRow kept = NewRow();
    slots.Set(1, kept);

    slots.Erase(K); // the row inserted at K - 1, moved on by the insert at 0
    slots.Resize(3 * K + 1);
    slots.Set(0, nullptr);
    EXPECT_TRUE(erased.expired());
    EXPECT_TRUE(cut.expired());
    EXPECT_TRUE(overwritten.expired());
    EXPECT_EQ(kept.use_count(), 2);
    slots.Clear();
    EXPECT_EQ(kept.use_count(), 1);
}

} // namespace
