#pragma once

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

struct sqlite3;

namespace qn {

// Copies a database's log into the database file on a thread of its own once the log has
// grown, so that no writer waits for the copy and its two syncs. A log that grows far past
// that while the thread lags behind is copied by the writer itself, which bounds its size.
class TLogCheckpointer {
public:
    static constexpr int kBackgroundFrames = 1000; // SQLite's own point for a checkpoint
    static constexpr int kWriterFrames = 8000;

    // Takes over the connection's commit hook (in place of SQLite's automatic checkpoint).
    static void Attach(sqlite3* db);
    // Returns once every copy asked for so far is done.
    static void WaitUntilIdle();

    ~TLogCheckpointer();

private:
    TLogCheckpointer() = default;
    static TLogCheckpointer& Instance();
    static int OnCommit(void* self, sqlite3* db, const char* schema, int logFrames);
    void Request(const QByteArray& file);
    void Run();
    static void Checkpoint(const QByteArray& file);

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    bool m_copying = false;
    std::deque<QByteArray> m_pending;
    std::thread m_thread;
    bool m_stop = false;
};

} // namespace qn
