/*
 * Tests TCallerDB against a caller-name store faked in memory. The first tests cover the pure text
 * rules: display name, index words, lookup digits and the lookup query. The rest run whole
 * rebuilds over mandant folders whose SYS.UID files are written to a temp folder. The fixture
 * registers each folder's address rows in the fake and gives every job a retry delay that only
 * counts waits, so retries run at once. The fake records every page request, batch size and
 * searched text, and its counters script failures, so the tests can check paging, batching,
 * retries and skipping, and that the old names outlive any failed or stopped rebuild.
 */
#include "linehub/calls/callerdb.h"

#include "foundation/text/win1252.h"
#include "linehub/calls/localsetup.h"
#include "tests/support/tempenv.h"
#include "wire/hashtext.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <stdexcept>

using namespace qn;

namespace {

// A store in memory: address tables by folder, the caller-name rows with their ids, scripted
// failures and a page limit standing in for the container limit.
class TFakeCallerNameStore : public ICallerNameStore {
public:
    // Fails the next failLastRowId calls, then returns the highest id; rows are only appended in
    // id order or erased, so the back always holds the highest id and an empty table gives 0.
    qint64 LastRowId() override
    {
        if (failLastRowId > 0) {
            --failLastRowId;
            throw std::runtime_error("keine Antwort");
        }
        return rows.empty() ? 0 : rows.back().first;
    }
    QString RecreateTable() override
    {
        // Counts the recreations and restarts ids at 1, which the id-limit test checks.
        ++recreates;
        rows.clear();
        nextId = 1;
        return {};
    }
    QString RenewIfDamaged() override { return {}; }
    // Checks run in a fixed order: the request is recorded first, then an unknown folder throws, a
    // count above pageLimit throws EPageTooLarge, and only then is readsBeforeFailure consulted,
    // so a page refused for its size uses up no read. With readsBeforeFailure 1, for example, one
    // page gets through and the next read throws.
    std::vector<TAddressRow> ReadAddresses(const QString& folder, qint32 afterId, int count) override
    {
        pages.push_back({afterId, count});
        if (!addresses.count(folder))
            throw std::runtime_error("no address table");
        if (count > pageLimit)
            throw EPageTooLarge(QStringLiteral("Container zu groß"));
        if (readsBeforeFailure == 0)
            throw std::runtime_error("Lesefehler");
        if (readsBeforeFailure > 0)
            --readsBeforeFailure;
        // Returns up to count rows with an id above afterId in stored order; in the traces below a
        // page shorter than its count is the last one read for a mandant.
        std::vector<TAddressRow> page;
        for (const TAddressRow& row : addresses.at(folder)) {
            if (row.id > afterId && int(page.size()) < count)
                page.push_back(row);
        }
        return page;
    }
    QString AppendRows(const std::vector<TCallerNameRow>& batch) override
    {
        // The batch is recorded and onAppend runs before the scripted failure, so a batch that
        // fails is still counted and still triggers the hook.
        batchSizes.push_back(int(batch.size()));
        if (onAppend)
            onAppend();
        if (failAppends > 0) {
            --failAppends;
            return QStringLiteral("Schreibfehler");
        }
        for (const TCallerNameRow& row : batch)
            rows.emplace_back(nextId++, row);
        return {};
    }
    // With the job's last id from before the rebuild, this drops the old rows after a complete
    // rebuild, and DeleteRowsAbove drops the new ones after a failed one; the tests check for both
    // through the surviving ids.
    QString DeleteRowsUpTo(qint64 id) override
    {
        std::erase_if(rows, [id](const auto& row) { return row.first <= id; });
        return {};
    }
    QString DeleteRowsAbove(qint64 id) override
    {
        std::erase_if(rows, [id](const auto& row) { return row.first > id; });
        return {};
    }
    std::optional<TCallerHit> Lookup(const QString& digits) override
    {
        // Every searched text is recorded, so a test can show that a number without digits never
        // reaches the store.
        searched.append(digits);
        for (const auto& [id, row] : rows) {
            // Only whole blank-separated words of IX match, and the lowest id wins, so while new
            // rows are being added beside the old ones the old name is found first.
            if (row.ix.split(QLatin1Char(' ')).contains(digits))
                return TCallerHit{row.name, row.adressId, row.mandant};
        }
        return std::nullopt;
    }
    // Drops the ids for tests that compare only the contents.
    std::vector<TCallerNameRow> Rows() const
    {
        std::vector<TCallerNameRow> plain;
        for (const auto& [id, row] : rows)
            plain.push_back(row);
        return plain;
    }

    // Keyed by the folder path exactly as Mandant returns it.
    std::map<QString, std::vector<TAddressRow>> addresses;
    std::vector<std::pair<qint64, TCallerNameRow>> rows;
    qint64 nextId = 1;
    std::vector<int> batchSizes;
    // The afterId and count of each read request, in order, including refused ones.
    std::vector<std::pair<qint32, int>> pages;
    std::function<void()> onAppend;
    QStringList searched;
    int recreates = 0;
    int failLastRowId = 0;
    int failAppends = 0;
    int readsBeforeFailure = -1; // pages read well before every further read fails (-1: never)
    // At kPageRows no page is ever halved; tests lower it to force halving.
    int pageLimit = TCallerDB::kPageRows;
};

class CallerDBTest : public ::testing::Test {
protected:
    // Writes the given raw bytes as the folder's SYS.UID, then registers its address rows under
    // the same path; an empty uid gives a mandant whose hash is 0.
    QString Mandant(const QString& name, const QByteArray& uid, std::vector<TAddressRow> rows)
    {
        const QString folder = env.path(name);
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/SYS.UID"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(uid);
        store->addresses[folder] = std::move(rows);
        return folder;
    }

    std::unique_ptr<TCallerDB> Job()
    {
        // The fake store is shared so the test can inspect it after the job; the retry delay only
        // counts, so retries take no time and their number can be checked.
        auto job = std::make_unique<TCallerDB>(nullptr, store);
        job->SetRetryDelay([this] { ++waits; });
        return job;
    }

    test::TempEnv env;
    std::shared_ptr<TFakeCallerNameStore> store = std::make_shared<TFakeCallerNameStore>();
    int waits = 0;
};

TEST(CallerDBRules, DisplayNameJoinsTheAddressAndTidiesBlanks)
{
    // Rows give id, surname, first name, department, IX, postcode, town and street in that order;
    // the third case shows an empty street keeping its line and an empty postcode leaving a blank
    // before the town.
    struct Case {
        TAddressRow row;
        QString name;
    } cases[] = {
        {{1, u"Müller"_qs, u"Anna"_qs, u"Einkauf"_qs, {}, u"12345"_qs, u"Berlin"_qs, u"Hauptstr. 1"_qs},
         u"Einkauf Anna Müller\r\nHauptstr. 1\r\n12345 Berlin"_qs},
        // no leading blanks when department and first name are empty
        {{2, u"Schulz"_qs, {}, {}, {}, {}, {}, {}}, u"Schulz"_qs},
        {{3, u"Schulz"_qs, {}, {}, {}, {}, u"Ulm"_qs, {}}, u"Schulz\r\n\r\n Ulm"_qs},
        // the old line-break sign becomes a blank, and double blanks one
        {{4, u"A\u00ACB"_qs, u"X  Y"_qs, {}, {}, {}, {}, {}}, u"X Y A B"_qs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TCallerDB::DisplayName(c.row), c.name) << c.row.id;
}

TEST(CallerDBRules, IndexKeepsOnlyLongDigitWords)
{
    // In the first case 030 has only three characters and the other words hold a letter, @ or
    // hyphen; in the third, 1234 is kept at four characters while 123 is too short and the words
    // with + or @ are not all digits.
    const struct {
        QString ix;
        QString words;
    } cases[] = {
        {u"030 1234567 a1234@b.de 030-123456"_qs, u"1234567"_qs},
        {u"  0301234  07311234 "_qs, u"0301234 07311234"_qs},
        {u"1234 123 +4930123 12345678@"_qs, u"1234"_qs},
        {{}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TCallerDB::IndexWords(c.ix), c.words) << c.ix.toStdString();
}

TEST(CallerDBRules, LookupSearchesDigitsOnly)
{
    TFakeCallerNameStore store;
    // A stored row whose IX is exactly the digits of the number looked up next.
    store.rows.push_back({1, {7, 11, u"Anna"_qs, u"0301234567"_qs}});
    // Blanks are dropped, so the store is asked for 0301234567 and finds the row.
    EXPECT_EQ(TCallerDB::Lookup(store, u"  030 1234567"_qs)->name, u"Anna"_qs);
    // quotes, operators and statements in a number cannot reach the query
    EXPECT_FALSE(TCallerDB::Lookup(store, u"'); DROP TABLE CallerNames; --"_qs));
    EXPECT_FALSE(TCallerDB::Lookup(store, QString()));
    // Only the first lookup reached the store: the other two texts hold no digit.
    EXPECT_EQ(store.searched, QStringList{u"0301234567"_qs});
    // Only the digits 0, 3, 0, 1, 1 reach CONTAINS, so the quote, parenthesis and OR never appear
    // in the SQL.
    EXPECT_EQ(TCallerDB::LookupSql(u"0'30) OR 1=1"_qs),
              u"Select Mandant,Name,AdressID from CallerNames\r\nwhere CONTAINS(IX,'03011')"_qs);
}

TEST_F(CallerDBTest, RebuildReadsEveryMandantInPagesAndStoresInBatches)
{
    std::vector<TAddressRow> many;
    for (int i = 1; i <= 1001; ++i)
        many.push_back({i, u"N"_qs + QString::number(i), {}, {}, u"0731"_qs + QString::number(100000 + i), {}, {}, {}});
    // SYS.UID with blanks and a line break: the hash is taken of the trimmed text, as the first
    // row's mandant shows.
    const QString first = Mandant(u"m1"_qs, " Kanzlei \r\n", many);
    // An empty SYS.UID makes the hash 0, and such a mandant is not read at all: no page request
    // for it appears below.
    const QString zero = Mandant(u"m0"_qs, "", {{1, u"Nie"_qs, {}, {}, u"99999999"_qs, {}, {}, {}}});
    const QString last = Mandant(u"m3"_qs, "Praxis", {{5, u"Roth"_qs, u"Eva"_qs, {}, u"0897654321 12"_qs, {}, {}, {}}});
    // Pages of more than 300 rows are too large for one reply: they are read in halves.
    store->pageLimit = 300;

    auto job = Job();
    job->RebuildIndex({first, zero, last});

    EXPECT_EQ(job->AttemptsMade(), 1);
    // For the first mandant 2000, 1000 and 500 exceed the limit of 300; 250 fits and stays the
    // page size, so reads continue after ids 250, 500, 750 and 1000, and the last page holds only
    // row 1001, ending the mandant. The last mandant starts again at 2000 and halves down to 250.
    const qint32 start = std::numeric_limits<qint32>::min();
    EXPECT_EQ(store->pages, (std::vector<std::pair<qint32, int>>{{start, 2000}, {start, 1000}, {start, 500}, {start, 250},
                                                                 {250, 250}, {500, 250}, {750, 250}, {1000, 250},
                                                                 {start, 2000}, {start, 1000}, {start, 500}, {start, 250}}));
    // Batches are flushed at the end of each mandant: its 1001 rows give 500, 500 and 1, then the
    // last mandant gives its single row.
    EXPECT_EQ(store->batchSizes, (std::vector<int>{500, 500, 1, 1}));
    const std::vector<TCallerNameRow> rows = store->Rows();
    ASSERT_EQ(rows.size(), 1002u);
    EXPECT_EQ(rows.front().mandant, HashText(u"Kanzlei"_qs));
    EXPECT_EQ(rows.back().mandant, HashText(u"Praxis"_qs));
    EXPECT_EQ(rows.back().adressId, 5);
    // Of "0897654321 12" only the ten-digit word is indexed; 12 is too short.
    EXPECT_EQ(rows.back().ix, u"0897654321"_qs);
    EXPECT_EQ(TCallerDB::Lookup(*store, u"0897654321"_qs)->name, u"Eva Roth"_qs);
    EXPECT_FALSE(TCallerDB::Lookup(*store, u"99999999"_qs)); // the mandant hashing to 0
}

TEST_F(CallerDBTest, OldNamesStayUntilTheNewOnesAreCompleteAndAfterAFailedRebuild)
{
    // This first rebuild leaves the one old row whose id and name later show that it survived.
    const QString folder = Mandant(u"m1"_qs, "K", {{1, u"Alt"_qs, {}, {}, u"12345"_qs, {}, {}, {}}});
    Job()->RebuildIndex({folder});
    ASSERT_EQ(store->Rows().size(), 1u);
    const qint64 oldId = store->rows.front().first;

    std::vector<TAddressRow> renamed;
    for (int i = 1; i <= 1200; ++i)
        renamed.push_back({i, u"Neu"_qs, {}, {}, QString::number(20000 + i), {}, {}, {}});
    // The new first row takes the old number, so a lookup tells the old name from the new.
    renamed.front().ix = u"12345"_qs;
    store->addresses[folder] = renamed;
    // While the new rows are stored, the old name is still found.
    QStringList foundMeanwhile;
    // Runs at each append; with pageLimit 500 the 1200 new rows come in batches of 500, 500 and
    // 200, so a successful rebuild calls it three times.
    store->onAppend = [&] { foundMeanwhile.append(TCallerDB::Lookup(*store, u"12345"_qs)->name); };
    store->pageLimit = 500;

    // Each case scripts one kind of failure and expects the old row with its old id afterwards, so
    // whatever new rows an attempt added were removed again.
    struct {
        const char* what;
        int failLastRowId, failAppends, readsBeforeFailure, attempts;
    } failures[] = {
        {"no last id", TCallerDB::kAttempts, 0, -1, TCallerDB::kAttempts},
        {"a batch not stored", 0, TCallerDB::kAttempts, -1, TCallerDB::kAttempts},
        // The only mandant could not be read: nothing to try again with.
        {"the second page not read", 0, 0, 1, 1},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.what);
        store->failLastRowId = f.failLastRowId;
        store->failAppends = f.failAppends;
        store->readsBeforeFailure = f.readsBeforeFailure;
        auto job = Job();
        job->RebuildIndex({folder});
        EXPECT_EQ(job->AttemptsMade(), f.attempts);
        ASSERT_EQ(store->rows.size(), 1u);
        EXPECT_EQ(store->rows.front().first, oldId);
        EXPECT_EQ(store->rows.front().second.name, u"Alt"_qs);
        // Reset so that the next case and the final rebuild read normally; the other two counters
        // are set at the start of each case.
        store->readsBeforeFailure = -1;
    }

    foundMeanwhile.clear();
    auto job = Job();
    job->RebuildIndex({folder});
    EXPECT_EQ(job->AttemptsMade(), 1);
    // All three appends found the old name.
    EXPECT_EQ(foundMeanwhile, QStringList(3, u"Alt"_qs));
    ASSERT_EQ(store->rows.size(), 1200u);
    // The new ids follow the old one and the old row is gone, with no recreation of the table.
    EXPECT_GT(store->rows.front().first, oldId);
    EXPECT_EQ(TCallerDB::Lookup(*store, u"12345"_qs)->name, u"Neu"_qs);
    EXPECT_EQ(store->recreates, 0);
}

// A mandant that cannot be read (no address table, a folder datagate refuses, a read that
// fails half way) is skipped with one log line; the others still name their callers. When no
// mandant could be read, the old names stay.
TEST_F(CallerDBTest, AMandantThatCannotBeReadIsSkipped)
{
    const QString good = Mandant(u"good"_qs, "Praxis", {{5, u"Roth"_qs, u"Eva"_qs, {}, u"0897654321"_qs, {}, {}, {}}});
    const QString noTable = Mandant(u"notable"_qs, "Kanzlei", {});
    // The folder and its SYS.UID exist but the fake has no address table for it, so its read
    // throws.
    store->addresses.erase(noTable);
    std::vector<TAddressRow> many;
    // 6000 rows make three full pages, so a read can fail after the first one.
    for (int i = 1; i <= 3 * TCallerDB::kPageRows; ++i)
        many.push_back({i, u"N"_qs + QString::number(i), {}, {}, QString::number(10000000 + i), {}, {}, {}});
    const QString halfWay = Mandant(u"halfway"_qs, "Büro", many);

    const struct {
        const char* what;
        QStringList folders;
        int readsBeforeFailure;
        size_t rows;
        QString logged;
    } cases[] = {
        {"no address table first", {noTable, good}, -1, 1, noTable + u" skipped: no address table"_qs},
        {"no address table last", {good, noTable}, -1, 1, noTable + u" skipped: no address table"_qs},
        // Its first page is kept: those names are right.
        {"a read that fails half way", {good, halfWay}, 2, size_t(TCallerDB::kPageRows) + 1,
         halfWay + u" skipped: after 2000 addresses: Lesefehler"_qs},
        {"none readable", {noTable}, -1, 1, noTable + u" skipped: no address table"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store->readsBeforeFailure = -1;
        // Each case starts from the good mandant's single row, whose id later shows whether it was
        // replaced.
        Job()->RebuildIndex({good});
        ASSERT_EQ(store->rows.size(), 1u);
        const qint64 oldId = store->rows.front().first;

        store->readsBeforeFailure = c.readsBeforeFailure;
        waits = 0;
        // qInstallMessageHandler takes a plain function, so the captureless lambda writes to a
        // static list, keeping the text after "mandant ".
        static QStringList logged;
        logged.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
                if (text.contains(u" skipped: "_qs))
                    logged.append(text.section(u"mandant "_qs, 1));
            });
        auto job = Job();
        job->RebuildIndex(c.folders);
        // Restored right after the rebuild, so later output goes to the previous handler again.
        qInstallMessageHandler(previous);
        // A skipped mandant is not a failed attempt: one attempt and no wait.
        EXPECT_EQ(job->AttemptsMade(), 1);
        EXPECT_EQ(waits, 0);
        EXPECT_EQ(logged, QStringList {c.logged});
        // In the half-way case readsBeforeFailure 2 is used by the good mandant's single page and
        // halfWay's first 2000 addresses; its next read throws, leaving 2000 + 1 rows.
        EXPECT_EQ(store->rows.size(), c.rows);
        // Named from the new rows, or from the old row when no mandant could be read.
        const bool noneRead = c.folders == QStringList {noTable};
        // The old row keeps its id only when no mandant could be read.
        EXPECT_EQ(store->rows.front().first == oldId, noneRead);
        const std::optional<TCallerHit> eva = TCallerDB::Lookup(*store, u"0897654321"_qs);
        ASSERT_TRUE(eva);
        EXPECT_EQ(eva->name, u"Eva Roth"_qs);
    }
}

// Only a page too large for one reply is read again in halves; any other failure ends the
// mandant's read at once.
TEST_F(CallerDBTest, OnlyAPageTooLargeForOneReplyIsHalved)
{
    std::vector<TAddressRow> rows;
    for (int i = 1; i <= 10; ++i)
        rows.push_back({i, u"N"_qs, {}, {}, QString::number(10000000 + i), {}, {}, {}});
    const QString folder = Mandant(u"m1"_qs, "K", rows);
    const qint32 start = std::numeric_limits<qint32>::min();
    // Since the fake checks the page limit before the read counter, with limit 1000 the 2000 page
    // is refused for its size and the 1000 page hits the scripted read error, which ends the only
    // mandant with no further attempt.
    const struct {
        const char* what;
        int pageLimit, readsBeforeFailure;
        std::vector<std::pair<qint32, int>> pages;
    } cases[] = {
        {"too large", 600, -1, {{start, 2000}, {start, 1000}, {start, 500}}},
        {"a read error", TCallerDB::kPageRows, 0, {{start, 2000}}},
        {"too large, then a read error", 1000, 0, {{start, 2000}, {start, 1000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store->pageLimit = c.pageLimit;
        store->readsBeforeFailure = c.readsBeforeFailure;
        store->pages.clear();
        Job()->RebuildIndex({folder});
        EXPECT_EQ(store->pages, c.pages);
    }
}

// The end of the program stops a rebuild at its next batch, also when it comes after the
// last one: the old names stay and nothing of the new ones.
TEST_F(CallerDBTest, AStopDuringTheLastPageKeepsTheOldNames)
{
    // This first rebuild stores the old row that must survive the stopped rebuilds below.
    const QString folder = Mandant(u"m1"_qs, "K", {{1, u"Alt"_qs, {}, {}, u"12345"_qs, {}, {}, {}}});
    Job()->RebuildIndex({folder});
    ASSERT_EQ(store->Rows().size(), 1u);
    const qint64 oldId = store->rows.front().first;

    std::vector<TAddressRow> renamed;
    for (int i = 1; i <= 3 * TCallerDB::kBatchRows; ++i)
        renamed.push_back({i, u"Neu"_qs, {}, {}, QString::number(20000 + i), {}, {}, {}});
    store->addresses[folder] = renamed;
    // 1500 rows make three batches of kBatchRows; the stop comes inside the first and inside the
    // third and last batch.
    for (const int stopAfterBatch : {1, 3}) {
        SCOPED_TRACE(stopAfterBatch);
        // Each run gets its own stop state; stopping is set under its postMutex.
        auto state = std::make_shared<TQueueRunState>();
        auto job = Job();
        job->BindToQueue(state);
        int batches = 0;
        store->onAppend = [&] {
            if (++batches == stopAfterBatch) {
                std::lock_guard lock(state->postMutex);
                state->stopping = true;
            }
        };
        job->RebuildIndex({folder});
        // No batch follows the one during which the stop came.
        EXPECT_EQ(batches, stopAfterBatch);
        ASSERT_EQ(store->rows.size(), 1u);
        EXPECT_EQ(store->rows.front().first, oldId);
        EXPECT_EQ(store->rows.front().second.name, u"Alt"_qs);
    }
}

TEST_F(CallerDBTest, FailedAttemptsAreRetriedWithinTheBound)
{
    const QString folder = Mandant(u"m1"_qs, "K", {{1, u"A"_qs, {}, {}, u"12345"_qs, {}, {}, {}}});
    struct {
        int failLastRowId;
        int failAppends;
        int attempts;
    } cases[] = {{0, 0, 1}, {2, 0, 3}, {0, 1, 2}, {50, 0, TCallerDB::kAttempts}};
    for (const auto& c : cases) {
        store->failLastRowId = c.failLastRowId;
        store->failAppends = c.failAppends;
        store->rows.clear();
        waits = 0;
        auto job = Job();
        job->RebuildIndex({folder});
        EXPECT_EQ(job->AttemptsMade(), c.attempts) << c.failLastRowId << c.failAppends;
        // A wait comes only between attempts, never after the last.
        EXPECT_EQ(waits, c.attempts - 1);
        // Rows were cleared first, so a rebuild that failed every attempt leaves none.
        EXPECT_EQ(store->rows.size(), c.attempts < TCallerDB::kAttempts ? 1u : 0u);
    }
}

TEST_F(CallerDBTest, IdsStartAfreshPastTheirLimit)
{
    const QString folder = Mandant(u"m1"_qs, "K", {{1, u"A"_qs, {}, {}, u"12345"_qs, {}, {}, {}}});
    // The first rebuild finds an empty table with last id 0, so it only appends, giving its row an
    // id past kRowIdLimit.
    store->nextId = TCallerDB::kRowIdLimit + 1;
    Job()->RebuildIndex({folder});
    EXPECT_EQ(store->recreates, 0);
    // Now the last id exceeds kRowIdLimit, so the table is recreated and ids begin again at 1.
    Job()->RebuildIndex({folder});
    EXPECT_EQ(store->recreates, 1);
    ASSERT_EQ(store->rows.size(), 1u);
    EXPECT_EQ(store->rows.front().first, 1);
}

TEST_F(CallerDBTest, RefreshQueuesTheChosenMandantsAndNotesTheTime)
{
    TLocalSetup setup(env.path(u"client/"_qs));
    QStringList queued;
    const auto queue = [&](const QString& mandants) { queued.append(mandants); };
    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7));

    // RespectedMandants is still empty: nothing is queued and LastUpdate is not written.
    EXPECT_FALSE(RefreshCallerIndex(setup, queue, now));
    EXPECT_TRUE(queued.isEmpty());
    EXPECT_TRUE(setup.LastUpdate.isEmpty());

    setup.RespectedMandants = u"/m/a\r\n/m/b"_qs;
    ASSERT_TRUE(setup.Save());
    // The mandants are queued exactly as saved, while LastUpdate holds the time and then each
    // folder, each after a <br>.
    EXPECT_TRUE(RefreshCallerIndex(setup, queue, now));
    EXPECT_EQ(queued.last(), u"/m/a\r\n/m/b"_qs);
    EXPECT_EQ(setup.LastUpdate, u"04.03.2026 05:06:07<br>/m/a<br>/m/b"_qs);
}

} // namespace
