#include "datagate/engine/adsconnection.h"

#include "datagate/engine/adscatalog.h"
#include "datagate/engine/adsdatabaseerror.h"
#include "datagate/engine/adsstatement.h"
#include "datagate/engine/ftstokenizer.h"
#include "datagate/engine/logcheckpointer.h"
#include "datagate/engine/processalive.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUrl>

#include <atomic>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

std::atomic<int> g_connectionNumber{0};

qint64 OwnerPid(const QString& owner)
{
    return owner.section(u':', 0, 0).toLongLong();
}

// SQLite counts every allocation of every connection under one process-wide mutex (two locks
// per allocation, some 370 per saved call row). Nothing here reads the counts or sets a heap
// limit, so counting is switched off before SQLite starts; once it runs, the call is refused
// and changes nothing.
void StopMemoryCounts()
{
    [[maybe_unused]] static const int result = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}

// Whether the database file says it is kept in WAL mode (its header's read and write versions).
bool InWalMode(const QString& file)
{
    QFile database(file);
    if (!database.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = database.read(20);
    return header.size() == 20 && header.startsWith("SQLite format 3") && header.at(18) == 2 && header.at(19) == 2;
}

// How a database of another program is opened for reading. A database in rollback-journal
// mode is read under SQLite's file locks, which make no file and never show a writer's
// half-done change. One in WAL mode is read along with its writer's log and shared-memory
// files while they are there; without them no writer has it open and the database file holds
// everything, so it is read as it stands (a plain read-only open would make both files).
QByteArray ReadOnlyUri(const QString& file)
{
    QByteArray uri = "file:" + QUrl::toPercentEncoding(file, "/") + "?mode=ro";
    if (InWalMode(file) && (!QFileInfo::exists(file + u"-wal"_s) || !QFileInfo::exists(file + u"-shm"_s)))
        uri += "&immutable=1";
    return uri;
}

} // namespace

QString TAdsConnection::DatabaseFileName()
{
    return u"qntables.sqlite"_s;
}

QString TAdsConnection::DatabaseFile(const QString& folder)
{
    return QDir(QString(folder).replace(u'\\', u'/')).filePath(DatabaseFileName());
}

TAdsConnection::TAdsConnection()
    : m_lockOwner(QString::number(QCoreApplication::applicationPid()) + u':'
                  + QString::number(++g_connectionNumber))
{
}

TAdsConnection::~TAdsConnection()
{
    Disconnect();
}

void TAdsConnection::SetConnectPath(const QString& folder)
{
    if (folder == m_path)
        return;
    Disconnect();
    m_path = folder;
}

void TAdsConnection::SetReadOnly(bool readOnly)
{
    if (readOnly == m_readOnly)
        return;
    Disconnect();
    m_readOnly = readOnly;
}

void TAdsConnection::SetBusyTimeout(int milliseconds)
{
    m_busyTimeoutMs = milliseconds;
    if (m_db)
        sqlite3_busy_timeout(m_db, milliseconds);
}

void TAdsConnection::Connect()
{
    if (m_db)
        return;
    if (m_path.isEmpty() || !QDir(QString(m_path).replace(u'\\', u'/')).exists())
        throw EADSDatabaseError(u"Datenordner nicht gefunden: "_s + m_path, SQLITE_CANTOPEN);
    const QString file = DatabaseFile(m_path);
    if (m_readOnly && !QFileInfo::exists(file))
        throw EADSDatabaseError(u"Keine Datenbank im Datenordner: "_s + m_path, SQLITE_CANTOPEN);
    StopMemoryCounts();
    sqlite3* db = nullptr;
    const int rc = m_readOnly
        ? sqlite3_open_v2(ReadOnlyUri(file).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                          nullptr)
        : sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                          nullptr);
    if (rc != SQLITE_OK) {
        const QString text = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        throw EADSDatabaseError(text, rc);
    }
    m_db = db;
    m_statements.Attach(m_db);
    try {
        Prepare();
    } catch (...) {
        m_statements.Release();
        m_catalogCache.Release(m_db);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw;
    }
}

void TAdsConnection::Prepare()
{
    sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
    sqlite3_extended_result_codes(m_db, 1);
    // No statement may write SQLite's schema or the full-text index's own tables directly.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, static_cast<int*>(nullptr));
    m_clientAuthorizer.Install(m_db);
    m_walMode = false;
    if (!m_readOnly) {
        m_walMode = QueryValue(u"PRAGMA journal_mode=WAL"_s).toString().compare(u"wal"_s, Qt::CaseInsensitive) == 0;
        if (m_walMode)
            TLogCheckpointer::Attach(m_db);
        Execute(u"PRAGMA synchronous=NORMAL"_s);
    }
    // A row that INSERT OR REPLACE (or UPDATE OR REPLACE) puts out of the way is deleted with
    // its delete triggers, so that the full-text index and kept counts lose it too.
    Execute(u"PRAGMA recursive_triggers=ON"_s);
    TFtsTokenizer::Register(m_db);
    m_catalogCache.Attach(m_db);
    if (!m_readOnly)
        TAdsCatalog::EnsureSchema(*this);
}

void TAdsConnection::Disconnect()
{
    if (!m_db)
        return;
    try {
        EndSession();
    } catch (const EADSDatabaseError&) {
        // A lock left behind is taken over once this process has ended.
    }
    m_statements.Release();
    m_catalogCache.Release(m_db);
    m_keptCounts = TAdsKeptCounts(); // what it saw belongs to this file
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void TAdsConnection::EndSession()
{
    if (InTransaction())
        Rollback();
    ReleaseLocks();
}

bool TAdsConnection::FileMoved() const
{
    int moved = 0;
    return m_db && sqlite3_file_control(m_db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

sqlite3* TAdsConnection::Handle() const
{
    if (!m_db)
        throw EADSDatabaseError(u"Keine Verbindung zur Datenbank"_s);
    return m_db;
}

int TAdsConnection::Execute(const QString& sql, const QVariantList& values)
{
    Handle();
    TKeptStatement statement(m_statements, sql);
    statement->BindAll(values);
    return statement->Exec();
}

QVariant TAdsConnection::QueryValue(const QString& sql, const QVariantList& values)
{
    Handle();
    TKeptStatement statement(m_statements, sql);
    statement->BindAll(values);
    QVariant value;
    if (statement->Step())
        value = statement->Column(0);
    return value;
}

qint64 TAdsConnection::DataVersion()
{
    return QueryValue(u"PRAGMA data_version"_s).toLongLong();
}

QVector<QVariantList> TAdsConnection::QueryRows(const QString& sql, const QVariantList& values)
{
    Handle();
    TKeptStatement statement(m_statements, sql);
    statement->BindAll(values);
    QVector<QVariantList> rows;
    while (statement->Step()) {
        QVariantList row;
        for (int i = 0; i < statement->ColumnCount(); ++i)
            row << statement->Column(i);
        rows << row;
    }
    return rows;
}

void TAdsConnection::BeginTransaction()
{
    Execute(u"BEGIN IMMEDIATE"_s);
}

void TAdsConnection::Commit()
{
    Execute(u"COMMIT"_s);
}

void TAdsConnection::Rollback()
{
    if (InTransaction())
        Execute(u"ROLLBACK"_s);
}

bool TAdsConnection::InTransaction() const
{
    return m_db && !sqlite3_get_autocommit(m_db);
}

void TAdsConnection::FlushFileBuffers()
{
    // Every commit stands in the log, and a checkpoint syncs the database file before it lets
    // the log be written over: the log synced makes all that was committed durable. One sync
    // where a checkpoint takes three (the log, the database file, the log's header when it
    // starts again).
    if (m_walMode) {
        sqlite3_file* log = nullptr;
        CheckSqlite(m_db, sqlite3_file_control(Handle(), "main", SQLITE_FCNTL_JOURNAL_POINTER, &log));
        if (log != nullptr && log->pMethods != nullptr) {
            CheckSqlite(m_db, log->pMethods->xSync(log, SQLITE_SYNC_NORMAL));
            return;
        }
    }
    Checkpoint();
}

void TAdsConnection::Checkpoint()
{
    // While another connection (of this or another program) runs one, ours is refused at once
    // without the busy handler: it is tried again until that one is done, within the busy
    // time-out, so that a row already stored is never reported as failed.
    QDeadlineTimer deadline(m_busyTimeoutMs);
    for (;;) {
        int logFrames = 0;
        int copied = 0;
        const int rc = sqlite3_wal_checkpoint_v2(Handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied);
        if (rc != SQLITE_BUSY || deadline.hasExpired()) {
            CheckSqlite(m_db, rc);
            return;
        }
        QThread::msleep(2);
    }
}

bool TAdsConnection::LockRecord(const QString& table, qint64 rowId)
{
    m_mayHoldLocks = true;
    Execute(u"INSERT INTO qn_locks(tbl, rid, owner) VALUES(?, ?, ?) ON CONFLICT DO NOTHING"_s,
            {table, rowId, m_lockOwner});
    const QString owner =
        QueryValue(u"SELECT owner FROM qn_locks WHERE tbl = ? AND rid = ?"_s, {table, rowId}).toString();
    if (owner == m_lockOwner)
        return true;
    if (!owner.isEmpty() && !ProcessAlive(OwnerPid(owner))) {
        // The holder has ended without unlocking: take the lock over.
        const int taken = Execute(u"UPDATE qn_locks SET owner = ? WHERE tbl = ? AND rid = ? AND owner = ?"_s,
                                  {m_lockOwner, table, rowId, owner});
        return taken == 1;
    }
    return false;
}

void TAdsConnection::UnlockRecord(const QString& table, qint64 rowId)
{
    Execute(u"DELETE FROM qn_locks WHERE tbl = ? AND rid = ? AND owner = ?"_s, {table, rowId, m_lockOwner});
}

bool TAdsConnection::LockedByOther(const QString& table, qint64 rowId)
{
    const QString owner =
        QueryValue(u"SELECT owner FROM qn_locks WHERE tbl = ? AND rid = ?"_s, {table, rowId}).toString();
    return !owner.isEmpty() && owner != m_lockOwner && ProcessAlive(OwnerPid(owner));
}

void TAdsConnection::ReleaseLocks()
{
    if (!m_mayHoldLocks)
        return;
    Execute(u"DELETE FROM qn_locks WHERE owner = ?"_s, {m_lockOwner});
    m_mayHoldLocks = false;
}

TAdsTransaction::TAdsTransaction(TAdsConnection& connection) : m_connection(connection)
{
    m_connection.BeginTransaction();
}

TAdsTransaction::~TAdsTransaction()
{
    if (!m_open)
        return;
    try {
        m_connection.Rollback();
    } catch (const EADSDatabaseError&) {
    }
}

void TAdsTransaction::Commit()
{
    m_connection.Commit();
    m_open = false;
}

TAdsReadScope::TAdsReadScope(TAdsConnection& connection) : m_connection(connection)
{
    if (m_connection.InTransaction())
        return;
    m_connection.Execute(u"BEGIN"_s);
    m_began = true;
}

TAdsReadScope::~TAdsReadScope()
{
    if (!m_began)
        return;
    try {
        if (m_connection.InTransaction())
            m_connection.Commit();
    } catch (const EADSDatabaseError&) {
        try {
            m_connection.Rollback();
        } catch (const EADSDatabaseError&) {
        }
    }
}

} // namespace qn
