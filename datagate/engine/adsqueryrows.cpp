/*
 * Keeps query rows in batches of kBatchRows, filled either on the calling thread by ReadAll or by
 * a reader thread started by StartReading. The reader hands each full batch over under m_mutex and
 * signals m_stored. The asking thread reads stored batches beyond m_readableRows only after
 * WaitForRow has seen them stored. Since the count is known beforehand, m_batches is sized up
 * front, so stored batches never move while being read. ReadRows checks that the statement yields
 * exactly the counted number of rows.
 */
#include "datagate/engine/adsqueryrows.h"

#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsdatabaseerror.h"
#include "datagate/engine/clientstatement.h"

using namespace Qt::StringLiterals;

namespace qn {

TAdsQueryRows::~TAdsQueryRows()
{
    // Stop joins the reader before any member is destroyed, so the thread never touches freed
    // members.
    Stop();
}

void TAdsQueryRows::ReadAll(TClientStatement& statement)
{
    ReadRows(statement);
    // Read at once: the count is whatever was stored, and all of it is readable.
    m_count = m_readableRows = m_storedRows;
}

void TAdsQueryRows::StartReading(std::unique_ptr<TClientStatement> statement, std::unique_ptr<TAdsReadScope> snapshot,
                                 int count)
{
    m_count = count;
    m_counted = true;
    // Rounded up, in 64 bits so that counts near the int limit cannot overflow: count 257 gives
    // (257 + 255) / 256 = 2 batches.
    m_batches.resize(size_t((qint64(count) + kBatchRows - 1) / kBatchRows));
    // Waiters block until the thread sets m_done at its end.
    m_done = false;
    m_reader = std::thread([this, statement = std::move(statement), snapshot = std::move(snapshot)]() mutable {
        std::exception_ptr error;
        try {
            ReadRows(*statement);
        } catch (...) {
            error = std::current_exception();
        }
        // The statement and the read of the database end before anyone learns that reading has.
        statement.reset();
        snapshot.reset();
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_error = error;
            m_done = true;
        }
        // Waiters in WaitForRow and FirstKind wake to see the end of reading, and any error.
        m_stored.notify_all();
    });
}

void TAdsQueryRows::ReadRows(TClientStatement& statement)
{
    // Rows beyond the count, or fewer than it, mean the statement did not give the rows it counted.
    const auto changed = [] { return EADSDatabaseError(u"Die Datensätze der Abfrage haben sich beim Lesen geändert"_s); };
    TAdsRowStore batch;
    int read = 0;
    try {
        // Stop ends the loop between rows; the final count check is then skipped.
        while (!m_stop.load(std::memory_order_relaxed) && statement.Step()) {
            // A row beyond the count raises before it is stored.
            if (m_counted && read == m_count)
                throw changed();
            batch.Append(statement.Statement());
            ++read;
            if (batch.Count() == kBatchRows)
                Store(batch);
        }
    } catch (...) {
        if (batch.Count() > 0) // the rows before the failing one are there
            Store(batch);
        throw;
    }
    if (batch.Count() > 0)
        Store(batch);
    // Fewer rows than counted raise after those read are stored, so they stay readable.
    if (m_counted && read != m_count && !m_stop.load(std::memory_order_relaxed))
        throw changed();
}

// The batch is handed over whole; the next one starts with room for as many bytes.
void TAdsQueryRows::Store(TAdsRowStore& batch)
{
    const qsizetype bytes = batch.ByteCount();
    const int rows = batch.Count();
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (size_t(m_storedBatches) == m_batches.size())
            m_batches.emplace_back(); // read at once: nobody asks meanwhile
        TAdsRowStore& stored = m_batches[size_t(m_storedBatches)];
        stored = std::move(batch);
        // First kinds are sized by the first stored batch; each column keeps the kind from the
        // earliest batch with a non-null value.
        if (m_firstKinds.empty())
            m_firstKinds.resize(size_t(stored.ColumnCount()));
        for (size_t column = 0; column < m_firstKinds.size(); ++column) {
            if (!m_firstKinds[column].isValid())
                m_firstKinds[column] = stored.FirstKind(int(column));
        }
        ++m_storedBatches;
        m_storedRows += rows;
    }
    m_stored.notify_all();
    // The moved-from batch is renewed with room for as many bytes and rows as the last one.
    batch = TAdsRowStore();
    batch.Reserve(bytes, kBatchRows);
}

void TAdsQueryRows::Finish()
{
    if (m_reader.joinable())
        m_reader.join();
    const std::lock_guard<std::mutex> lock(m_mutex);
    // After the join, every stored row is readable without further waits.
    m_readableRows = m_storedRows;
}

void TAdsQueryRows::Stop()
{
    m_stop.store(true, std::memory_order_relaxed);
    Finish();
}

void TAdsQueryRows::WaitForRow(int row)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Wakes when the row is stored or reading has ended; row 300, for instance, waits for the
    // second batch (rows 256 to 511).
    m_stored.wait(lock, [&] { return m_storedRows > row || m_done; });
    m_readableRows = m_storedRows;
    if (row < m_readableRows)
        return;
    if (m_error)
        std::rethrow_exception(m_error);
    // Reading ended without error before the row: Stop cut it short.
    throw EADSDatabaseError(u"Das Lesen der Datensätze wurde abgebrochen"_s);
}

TAdsStoredRow TAdsQueryRows::Row(int row)
{
    if (row >= m_readableRows)
        WaitForRow(row);
    // Row 300 is row 44 of batch 1.
    return m_batches[size_t(row / kBatchRows)].Row(row % kBatchRows);
}

QVariant TAdsQueryRows::Value(int row, int column)
{
    TAdsStoredRow values = Row(row);
    // A stored row is read value by value, so the earlier columns are skipped first.
    for (int i = 0; i < column; ++i)
        values.Next();
    return values.Next().ToVariant();
}

QMetaType TAdsQueryRows::FirstKind(int column)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto known = [&] { return size_t(column) < m_firstKinds.size() && m_firstKinds[size_t(column)].isValid(); };
    m_stored.wait(lock, [&] { return known() || m_done; });
    return known() ? m_firstKinds[size_t(column)] : QMetaType();
}

} // namespace qn
