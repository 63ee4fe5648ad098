#include "datagate/engine/logcheckpointer.h"

#include <algorithm>

#include <sqlite3.h>

namespace qn {

TLogCheckpointer& TLogCheckpointer::Instance()
{
    static TLogCheckpointer instance;
    return instance;
}

TLogCheckpointer::~TLogCheckpointer()
{
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void TLogCheckpointer::Attach(sqlite3* db)
{
    sqlite3_wal_hook(db, &OnCommit, &Instance());
}

int TLogCheckpointer::OnCommit(void* self, sqlite3* db, const char* schema, int logFrames)
{
    if (logFrames >= kWriterFrames) {
        // Refused while another checkpoint runs: the next commit tries again.
        (void)sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    } else if (logFrames >= kBackgroundFrames) {
        if (const char* file = sqlite3_db_filename(db, schema); file != nullptr && *file != 0)
            static_cast<TLogCheckpointer*>(self)->Request(QByteArray(file));
    }
    return SQLITE_OK;
}

void TLogCheckpointer::Request(const QByteArray& file)
{
    {
        std::lock_guard lock(m_lock);
        if (m_stop || std::find(m_pending.begin(), m_pending.end(), file) != m_pending.end())
            return;
        m_pending.push_back(file);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Run(); });
    }
    m_wake.notify_one();
}

void TLogCheckpointer::Run()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_pending.empty(); });
        if (m_stop)
            return;
        const QByteArray file = m_pending.front();
        m_pending.pop_front(); // commits during the copy may ask for the next one
        m_copying = true;
        lock.unlock();
        Checkpoint(file);
        lock.lock();
        m_copying = false;
        if (m_pending.empty())
            m_idle.notify_all();
    }
}

void TLogCheckpointer::WaitUntilIdle()
{
    TLogCheckpointer& self = Instance();
    std::unique_lock lock(self.m_lock);
    self.m_idle.wait(lock, [&] { return self.m_stop || (self.m_pending.empty() && !self.m_copying); });
}

void TLogCheckpointer::Checkpoint(const QByteArray& file)
{
    // A connection of its own, opened only for the copy: a file that is gone is not made again.
    sqlite3* db = nullptr;
    // A read finds the log first; until then the connection does not know the file has one.
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK
        && sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr) == SQLITE_OK)
        (void)sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    sqlite3_close_v2(db);
}

} // namespace qn
