// A flushed row must outlive a power cut. The cut is played by a file layer under SQLite
// that remembers each file as it stood at its last sync: what was never synced is what a
// power cut takes away.
#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsquery.h"
#include "datagate/engine/adstable.h"
#include "datagate/engine/logcheckpointer.h"
#include "tests/support/waituntil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

// The default file layer while it lives: every call goes to the platform's own layer;
// a sync also keeps a copy of the whole file as synced.
class TPowerCutVfs {
public:
    TPowerCutVfs()
    {
        s_current = this;
        m_real = sqlite3_vfs_find(nullptr);
        m_vfs = *m_real;
        m_vfs.zName = "qn-power-cut";
        m_vfs.szOsFile = int(sizeof(TFile)) + m_real->szOsFile;
        m_vfs.pNext = nullptr;
        m_vfs.xOpen = &Open;
        m_vfs.xDelete = [](sqlite3_vfs*, const char* name, int syncDir) { return Real()->xDelete(Real(), name, syncDir); };
        m_vfs.xAccess = [](sqlite3_vfs*, const char* name, int flags, int* out) {
            return Real()->xAccess(Real(), name, flags, out);
        };
        m_vfs.xFullPathname = [](sqlite3_vfs*, const char* name, int size, char* out) {
            return Real()->xFullPathname(Real(), name, size, out);
        };
        m_vfs.xDlOpen = nullptr;
        m_vfs.xDlError = nullptr;
        m_vfs.xDlSym = nullptr;
        m_vfs.xDlClose = nullptr;
        m_vfs.xRandomness = [](sqlite3_vfs*, int size, char* out) { return Real()->xRandomness(Real(), size, out); };
        m_vfs.xSleep = [](sqlite3_vfs*, int micros) { return Real()->xSleep(Real(), micros); };
        m_vfs.xCurrentTime = [](sqlite3_vfs*, double* now) { return Real()->xCurrentTime(Real(), now); };
        m_vfs.xGetLastError = [](sqlite3_vfs*, int size, char* out) { return Real()->xGetLastError(Real(), size, out); };
        m_vfs.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* now) {
            return Real()->xCurrentTimeInt64(Real(), now);
        };
        m_vfs.xSetSystemCall = nullptr;
        m_vfs.xGetSystemCall = nullptr;
        m_vfs.xNextSystemCall = nullptr;
        m_vfs.iVersion = 2;
        sqlite3_vfs_register(&m_vfs, 1);
    }

    ~TPowerCutVfs()
    {
        sqlite3_vfs_register(m_real, 1);
        sqlite3_vfs_unregister(&m_vfs);
        s_current = nullptr;
    }

    TPowerCutVfs(const TPowerCutVfs&) = delete;
    TPowerCutVfs& operator=(const TPowerCutVfs&) = delete;

    // The threads that synced a database file (not its log), in order.
    std::vector<std::thread::id> DatabaseSyncs() const
    {
        std::lock_guard lock(m_lock);
        return m_databaseSyncs;
    }

    // Writes the database and log files into the folder as a power cut now would leave them.
    // A file that was never synced since this layer came is left as it was found then.
    void CutInto(const QString& folder) const
    {
        std::lock_guard lock(m_lock);
        for (auto it = m_synced.cbegin(); it != m_synced.cend(); ++it) {
            QFile file(QDir(folder).filePath(QFileInfo(it.key()).fileName()));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(it.value());
        }
    }

private:
    struct TFile {
        sqlite3_file base;
        sqlite3_file* real;
        char path[512];
        bool database;
    };

    static sqlite3_vfs* Real() { return s_current->m_real; }
    static sqlite3_file* RealOf(sqlite3_file* file) { return reinterpret_cast<TFile*>(file)->real; }

    static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
    {
        auto* own = reinterpret_cast<TFile*>(file);
        own->real = reinterpret_cast<sqlite3_file*>(own + 1);
        own->path[0] = 0;
        own->database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
        const int rc = Real()->xOpen(Real(), name, own->real, flags, outFlags);
        if (rc != SQLITE_OK) {
            own->base.pMethods = nullptr;
            return rc;
        }
        own->base.pMethods = &s_methods;
        if (name != nullptr && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL)) != 0) {
            qstrncpy(own->path, name, sizeof(own->path));
            std::lock_guard lock(s_current->m_lock);
            if (!s_current->m_synced.contains(QString::fromUtf8(name))) {
                QFile found(QString::fromUtf8(name));
                s_current->m_synced.insert(QString::fromUtf8(name),
                                           found.open(QIODevice::ReadOnly) ? found.readAll() : QByteArray());
            }
        }
        return SQLITE_OK;
    }

    static int Sync(sqlite3_file* file, int flags)
    {
        const int rc = RealOf(file)->pMethods->xSync(RealOf(file), flags);
        const auto* own = reinterpret_cast<TFile*>(file);
        if (rc != SQLITE_OK || own->path[0] == 0)
            return rc;
        sqlite3_int64 size = 0;
        RealOf(file)->pMethods->xFileSize(RealOf(file), &size);
        QByteArray content(qsizetype(size), '\0');
        if (size > 0)
            RealOf(file)->pMethods->xRead(RealOf(file), content.data(), int(size), 0);
        std::lock_guard lock(s_current->m_lock);
        s_current->m_synced.insert(QString::fromUtf8(own->path), content);
        if (own->database)
            s_current->m_databaseSyncs.push_back(std::this_thread::get_id());
        return rc;
    }

    static inline const sqlite3_io_methods s_methods = {
        3,
        [](sqlite3_file* file) { return RealOf(file)->pMethods->xClose(RealOf(file)); },
        [](sqlite3_file* file, void* out, int amount, sqlite3_int64 offset) {
            return RealOf(file)->pMethods->xRead(RealOf(file), out, amount, offset);
        },
        [](sqlite3_file* file, const void* in, int amount, sqlite3_int64 offset) {
            return RealOf(file)->pMethods->xWrite(RealOf(file), in, amount, offset);
        },
        [](sqlite3_file* file, sqlite3_int64 size) { return RealOf(file)->pMethods->xTruncate(RealOf(file), size); },
        &Sync,
        [](sqlite3_file* file, sqlite3_int64* size) { return RealOf(file)->pMethods->xFileSize(RealOf(file), size); },
        [](sqlite3_file* file, int lock) { return RealOf(file)->pMethods->xLock(RealOf(file), lock); },
        [](sqlite3_file* file, int lock) { return RealOf(file)->pMethods->xUnlock(RealOf(file), lock); },
        [](sqlite3_file* file, int* out) { return RealOf(file)->pMethods->xCheckReservedLock(RealOf(file), out); },
        [](sqlite3_file* file, int op, void* arg) { return RealOf(file)->pMethods->xFileControl(RealOf(file), op, arg); },
        [](sqlite3_file* file) { return RealOf(file)->pMethods->xSectorSize(RealOf(file)); },
        [](sqlite3_file* file) { return RealOf(file)->pMethods->xDeviceCharacteristics(RealOf(file)); },
        [](sqlite3_file* file, int page, int size, int extend, void volatile** out) {
            return RealOf(file)->pMethods->xShmMap(RealOf(file), page, size, extend, out);
        },
        [](sqlite3_file* file, int offset, int count, int flags) {
            return RealOf(file)->pMethods->xShmLock(RealOf(file), offset, count, flags);
        },
        [](sqlite3_file* file) { RealOf(file)->pMethods->xShmBarrier(RealOf(file)); },
        [](sqlite3_file* file, int deleteFlag) { return RealOf(file)->pMethods->xShmUnmap(RealOf(file), deleteFlag); },
        [](sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
            return RealOf(file)->pMethods->xFetch(RealOf(file), offset, amount, out);
        },
        [](sqlite3_file* file, sqlite3_int64 offset, void* page) {
            return RealOf(file)->pMethods->xUnfetch(RealOf(file), offset, page);
        },
    };

    static inline TPowerCutVfs* s_current = nullptr;
    sqlite3_vfs* m_real = nullptr;
    sqlite3_vfs m_vfs {};
    mutable std::mutex m_lock;
    QHash<QString, QByteArray> m_synced;
    std::vector<std::thread::id> m_databaseSyncs;
};

void CreateCalls(const QString& folder)
{
    TAdsConnection connection;
    connection.SetConnectPath(folder);
    connection.Connect();
    TAdsTable table(&connection);
    table.SetTableName(u"Calls"_s);
    table.FieldDefs() = {{u"ID"_s, TAdsFieldType::AutoInc, 0},
                         {u"CALLER"_s, TAdsFieldType::String, 50},
                         {u"NOTE"_s, TAdsFieldType::Memo, 0}};
    table.CreateTable();
    table.CreateFTSIndex(u"CALLER"_s, TFtsRules::TableDefaults());
}

// A connection of its own with the table open for new rows.
struct TCallsWriter {
    explicit TCallsWriter(const QString& folder)
        : table(&connection)
    {
        connection.SetConnectPath(folder);
        table.SetTableName(u"Calls"_s);
        table.Open();
    }

    void Add(const QString& caller, const QString& note = QString())
    {
        table.Insert();
        table.FieldByName(u"CALLER"_s).SetAsString(caller);
        table.FieldByName(u"NOTE"_s).SetAsString(note);
        table.Post();
    }

    TAdsConnection connection;
    TAdsTable table;
};

// The callers a power cut at this moment would leave in the table.
QStringList CallersAfterCut(const TPowerCutVfs& vfs)
{
    QTemporaryDir after;
    vfs.CutInto(after.path());
    QStringList callers;
    TAdsConnection connection;
    connection.SetConnectPath(after.path());
    TAdsQuery query(&connection);
    query.SetSQL(u"SELECT CALLER FROM Calls ORDER BY ID"_s);
    query.Open();
    for (query.First(); !query.Eof(); query.Next())
        callers << query.FieldByName(u"CALLER"_s).AsString();
    return callers;
}

TEST(AdsFlush, FlushedRowsOutliveAPowerCut)
{
    struct TCase {
        const char* name;
        bool flushFirst;
        bool checkpointBetween; // another connection copies the log into the file, which then starts again
        bool flushSecond;
        QStringList kept;
    };
    const QList<TCase> cases {
        {"nothing flushed: the cut takes it", false, false, false, {}},
        {"both flushed", false, false, true, {u"0301"_s, u"0302"_s}},
        {"only the first flushed", true, false, false, {u"0301"_s}},
        {"flushed after a checkpoint", true, true, true, {u"0301"_s, u"0302"_s}},
        {"not flushed after a checkpoint", false, true, false, {u"0301"_s}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        CreateCalls(dir.path()); // the last connection to close leaves the file synced
        TPowerCutVfs vfs;
        TCallsWriter writer(dir.path());
        writer.Add(u"0301"_s);
        if (c.flushFirst)
            writer.table.FlushFileBuffers();
        if (c.checkpointBetween) {
            TAdsConnection other;
            other.SetConnectPath(dir.path());
            other.Connect();
            int frames = 0;
            int copied = 0;
            ASSERT_EQ(sqlite3_wal_checkpoint_v2(other.Handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, &frames, &copied),
                      SQLITE_OK);
        }
        writer.Add(u"0302"_s);
        if (c.flushSecond)
            writer.table.FlushFileBuffers();
        EXPECT_EQ(CallersAfterCut(vfs).join(u' ').toStdString(), c.kept.join(u' ').toStdString());
    }
}

// A writer whose log has grown does not copy it into the database file itself (that copy
// syncs the file, as long as a few calls take): another thread does, soon. (A writer that
// never pauses copies it itself once the log is far longer.)
TEST(AdsFlush, TheGrownLogIsCopiedBesideTheWriter)
{
    QTemporaryDir dir;
    CreateCalls(dir.path());
    TPowerCutVfs vfs;
    auto writer = std::make_unique<TCallsWriter>(dir.path());
    // a row of two pages or more each: the log passes the point of a checkpoint
    for (int row = 0; row < TLogCheckpointer::kBackgroundFrames / 2; ++row)
        writer->Add(QString::number(row), QString(4000, u'x'));
    EXPECT_TRUE(test::WaitUntil([&] { return !vfs.DatabaseSyncs().empty(); }, 20000));
    writer.reset();
    TLogCheckpointer::WaitUntilIdle(); // before the file layer goes
    const std::vector<std::thread::id> syncs = vfs.DatabaseSyncs();
    EXPECT_TRUE(std::none_of(syncs.begin(), syncs.end(), [](std::thread::id id) { return id == std::this_thread::get_id(); }));
}

} // namespace
} // namespace qn
