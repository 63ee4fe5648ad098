#pragma once

#include "datagate/engine/adsrowstore.h"

#include <QMetaType>
#include <QVariant>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qn {

class TAdsReadScope;
class TClientStatement;

// The rows of a query result, in batches that never move once stored. They are read either
// at once, or by a thread of their own while the first ones are already asked for: the rows
// were counted before in the same read of the database, so their number is known from the
// start, and asking for a row waits only until its batch is in.
//
// One thread asks for rows (callers serialise their own calls); the reading thread only
// stores them.
class TAdsQueryRows {
public:
    static constexpr int kBatchRows = 256;

    TAdsQueryRows() = default;
    ~TAdsQueryRows();
    TAdsQueryRows(const TAdsQueryRows&) = delete;
    TAdsQueryRows& operator=(const TAdsQueryRows&) = delete;

    // Reads every row of the statement now; its errors raise here.
    void ReadAll(TClientStatement& statement);
    // Reads the count rows of the statement on a thread that owns it and the read of the
    // database it runs in, and ends both as soon as the rows are in (or reading stops or
    // fails). Until then nothing else may use their connection.
    void StartReading(std::unique_ptr<TClientStatement> statement, std::unique_ptr<TAdsReadScope> snapshot,
                      int count);
    // Waits until reading has ended; the rows read stay.
    void Finish();
    // Asks the reading thread to stop and waits for it; rows not read by then raise when
    // asked for.
    void Stop();

    int Count() const { return m_count; }
    // The stored row (waits for it); raises the reading's error when it ended before the row.
    TAdsStoredRow Row(int row);
    QVariant Value(int row, int column);
    // The kind of the column's first value that is not null (waits for one, or for the end
    // of reading); unknown when all are null.
    QMetaType FirstKind(int column);

private:
    void ReadRows(TClientStatement& statement);
    void Store(TAdsRowStore& batch);
    void WaitForRow(int row);

    int m_count = 0;
    bool m_counted = false; // read by the thread, which checks the count
    std::vector<TAdsRowStore> m_batches; // sized for the count when read by the thread
    int m_readableRows = 0; // rows the asking thread knows to be stored

    std::mutex m_mutex;
    std::condition_variable m_stored;
    int m_storedBatches = 0; // guarded by m_mutex
    int m_storedRows = 0; // guarded by m_mutex
    std::vector<QMetaType> m_firstKinds; // guarded by m_mutex
    bool m_done = true; // guarded by m_mutex
    std::exception_ptr m_error; // guarded by m_mutex
    std::atomic<bool> m_stop = false;
    std::thread m_reader;
};

} // namespace qn
