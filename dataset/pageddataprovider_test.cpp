/*
 * Tests for the paged provider, run through a one-field virtual table whose provider is a
 * TPagedDataProvider driven by a hand-set clock. The first test fills 10000 rows and checks which
 * ones a fetch frees once enough ticks have passed. The second checks that reading an empty slot
 * asks OnLoadPages for its page exactly once. The third checks, for nine ways rows leave the list,
 * that exactly those rows lose their owner.
 */
#include "dataset/pageddataprovider.h"

#include "dataset/virtualdataset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace qn;

namespace {

// A clock the tests move by hand: TickCount returns now, which starts at 1000000 and changes only
// when a test adds to it.
struct TFakeClock : IClock {
    qint64 now = 1000000;
    qint64 TickCount() const override { return now; }
    QDateTime LocalTime() const override { return {}; }
};

// An open table with a single integer field ID whose rows live in a paged provider built on the
// given clock. Only a reference to the clock is kept, so the clock must outlive the table.
class TPagedTable : public TVirtualDataset {
public:
    explicit TPagedTable(const IClock& clock) : m_clock(clock)
    {
        SetFieldDefs({ { QStringLiteral("ID"), ftInteger, 0 } });
        Open();
    }
    // The cast holds because CreateProvider below makes a TPagedDataProvider.
    TPagedDataProvider& Paged() { return static_cast<TPagedDataProvider&>(Provider()); }

protected:
    std::unique_ptr<TCustomDataProvider> CreateProvider() override { return std::make_unique<TPagedDataProvider>(*this, m_clock); }

private:
    const IClock& m_clock;
};

// Fills every slot with a paged row whose ID is its index.
void FillAll(TPagedDataProvider& provider, int count)
{
    provider.SetRecordCount(count);
    for (int i = 0; i < count; ++i) {
        auto row = provider.CreateRecordData(rmPaged);
        row->Values.Set(0, i);
        provider.SetRecordAt(i, row);
    }
}

TEST(PagedDataProvider, FreesOnlyDistantRowsAndNotTooOften)
{
    TFakeClock clock;
    TPagedTable table(clock);
    TPagedDataProvider& provider = table.Paged();
    FillAll(provider, 10000);
    table.SetRecNo(7001); // shown: never freed
    // Row 3500 lies inside a range the later fetch frees, so pinning it is what keeps it.
    std::static_pointer_cast<TPagedRecordData>(provider.GetRecordAt(3500))->Pinned = true;

    clock.now += 30999; // 30 whole seconds: not yet
    provider.FetchRecord(5000);
    for (int i : { 3000, 4000, 6000, 8999 })
        EXPECT_TRUE(provider.HasRecordAt(i)) << i;

    // With 31000 ticks passed, a fetch at 5000 frees rows 3000..4000 and 6000..8999, except the
    // pinned 3500 and the current row 7000 (RecNo 7001). Rows 4001..5999 near the fetch stay, and
    // so do rows below 3000 and above 8999.
    clock.now += 1;
    provider.FetchRecord(5000);
    for (int i = 0; i < 10000; ++i) {
        const bool freed = ((i >= 3000 && i <= 4000) || (i >= 6000 && i <= 8999)) && i != 3500 && i != 7000;
        ASSERT_EQ(provider.HasRecordAt(i), !freed) << i;
    }
    EXPECT_EQ(table.FieldByName(QStringLiteral("ID")).AsInteger(), 7000);
}

TEST(PagedDataProvider, EmptySlotAsksForItsPageOnce)
{
    TFakeClock clock;
    TPagedTable table(clock);
    TPagedDataProvider& provider = table.Paged();
    provider.SetRecordCount(30);
    std::vector<int> asked;
    provider.OnLoadPages = [&](int index) {
        asked.push_back(index);
        // The page request answers with rows 10..19.
        std::vector<TRecordValues> page;
        for (int id = 10; id < 20; ++id)
            page.push_back({ id });
        // For index 14 this sets page 2 of size 10, which the merged rows 10..19 fill.
        provider.SetPageRange(index / 10 + 1, 10);
        provider.MergePage(std::move(page));
    };
    // RecNo 15 is index 14, an empty slot, so reading it calls OnLoadPages(14). Next then reaches
    // index 15, already filled by that page, and asks for nothing more.
    table.SetRecNo(15);
    EXPECT_EQ(table.FieldByName(QStringLiteral("ID")).AsInteger(), 14);
    table.Next();
    EXPECT_EQ(table.FieldByName(QStringLiteral("ID")).AsInteger(), 15);
    EXPECT_EQ(asked, std::vector<int> { 14 });
    EXPECT_FALSE(provider.HasRecordAt(9));
    EXPECT_EQ(provider.GetRecordAt(10)->Flag, rmPaged);
}

// Rows that leave the list, however they go, are detached; the rows that stay keep their owner.
TEST(PagedDataProvider, RowsLeavingTheListAreDetachedAndTheOthersKept)
{
    struct TCase {
        const char* name;
        std::function<void(TPagedTable&)> drop;
        std::vector<int> dropped; // of the rows placed at 0, 1023, 1024, 500000, 2999999
    };
    const std::vector<TCase> cases = {
        { "fewer rows", [](TPagedTable& t) { t.Paged().SetRecordCount(1024); }, { 2, 3, 4 } },
        { "a cut inside a chunk", [](TPagedTable& t) { t.Paged().SetRecordCount(1023); }, { 1, 2, 3, 4 } },
        { "removed from a row on", [](TPagedTable& t) { t.Paged().RemoveRowsFrom(500000); }, { 3, 4 } },
        { "cleared", [](TPagedTable& t) { t.Paged().Clear(); }, { 0, 1, 2, 3, 4 } },
        { "freed", [](TPagedTable& t) { t.Paged().FreeSlot(1024); }, { 2 } },
        { "stale but the pinned one",
          [](TPagedTable& t) {
              std::static_pointer_cast<TPagedRecordData>(t.Paged().GetRecordAt(1024))->Pinned = true;
              t.Paged().ReleaseRows();
          },
          { 0, 1, 3, 4 } },
        { "replaced", [](TPagedTable& t) { t.Paged().SetRecordAt(2999999, t.Paged().CreateRecordData(rmPaged)); }, { 4 } },
        { "deleted", [](TPagedTable& t) { t.SetRecNo(1024); t.Delete(); }, { 1 } },
        { "the table closed", [](TPagedTable& t) { t.Close(); }, { 0, 1, 2, 3, 4 } },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TFakeClock clock;
        TPagedTable table(clock);
        TPagedDataProvider& provider = table.Paged();
        // There are three million empty slots. Rows go at 0, at 1023 and 1024 on either side of
        // the first chunk border, at 500000, and in the last slot.
        provider.SetRecordCount(3000000);
        std::vector<std::shared_ptr<TRecordData>> rows;
        for (int at : { 0, 1023, 1024, 500000, 2999999 }) {
            rows.push_back(provider.CreateRecordData(rmPaged));
            provider.SetRecordAt(at, rows.back());
        }
        c.drop(table);
        for (size_t r = 0; r < rows.size(); ++r) {
            // r counts rows in placement order, so r == 2 is the row placed at 1024.
            const bool dropped = std::find(c.dropped.begin(), c.dropped.end(), int(r)) != c.dropped.end();
            EXPECT_EQ(rows[r]->Owner(), dropped ? nullptr : &provider) << r;
        }
    }
}

} // namespace
