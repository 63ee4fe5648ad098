#pragma once

#include "datagate/engine/adscatalogcache.h"
#include "datagate/engine/adskeptcounts.h"
#include "datagate/engine/adsstatementcache.h"
#include "datagate/engine/clientauthorizer.h"

#include <QString>
#include <QVariantList>
#include <QVector>

struct sqlite3;

namespace qn {

// A connection to the tables of one data folder. All tables of a folder live in one
// SQLite file there; several connections and processes may use it at once (WAL mode,
// waits on a busy database up to the busy time-out).
class TAdsConnection {
public:
    static constexpr int kDefaultBusyTimeoutMs = 30000;
    static QString DatabaseFileName(); // the engine's file in each data folder
    static QString DatabaseFile(const QString& folder); // its native path

    TAdsConnection();
    ~TAdsConnection();
    TAdsConnection(const TAdsConnection&) = delete;
    TAdsConnection& operator=(const TAdsConnection&) = delete;

    // The folder; protocol paths may end in a separator. Changing it disconnects.
    void SetConnectPath(const QString& folder);
    QString ConnectPath() const { return m_path; }
    // For a folder of another program that is only read: nothing is made or written there
    // (no database, log or lock file), and a folder without a database fails to connect.
    // Changing it disconnects.
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return m_readOnly; }
    void SetBusyTimeout(int milliseconds);

    void Connect();
    void Disconnect();
    // Rolls back an open transaction and releases this connection's record locks, as
    // Disconnect does, but stays connected for the next user.
    void EndSession();
    bool IsConnected() const { return m_db != nullptr; }
    // Whether the file this connection reads was renamed or removed since (a damaged database
    // set aside), so that a new connection would open another one.
    bool FileMoved() const;
    sqlite3* Handle() const; // raises when not connected

    // Runs one engine statement with bound values; returns the rows changed.
    int Execute(const QString& sql, const QVariantList& values = {});
    QVariant QueryValue(const QString& sql, const QVariantList& values = {});
    QVector<QVariantList> QueryRows(const QString& sql, const QVariantList& values = {});
    // Differs from the last answer whenever another connection has committed a change to the
    // folder's tables since then (SQLite's data version); inside a read, that of its state.
    qint64 DataVersion();

    // Write transaction: takes the write lock at once, so that no reader in it has to
    // be upgraded later (which could fail on a busy database).
    void BeginTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // Makes everything posted so far durable on disk.
    void FlushFileBuffers();

    // Record locks shared by all connections on the folder. Locking a row this
    // connection holds, or unlocking one it does not hold, is no error.
    bool LockRecord(const QString& table, qint64 rowId);
    void UnlockRecord(const QString& table, qint64 rowId);
    bool LockedByOther(const QString& table, qint64 rowId);
    QString LockOwner() const { return m_lockOwner; }

    TAdsCatalogCache& CatalogCache() { return m_catalogCache; }
    // The engine's own statements kept prepared (raises on use when not connected).
    TAdsStatementCache& Statements() { return m_statements; }
    TClientAuthorizer& ClientAuthorizer() { return m_clientAuthorizer; }
    TAdsKeptCounts& KeptCounts() { return m_keptCounts; }

private:
    void Prepare();
    void Checkpoint();
    void ReleaseLocks();

    QString m_path;
    bool m_readOnly = false;
    int m_busyTimeoutMs = kDefaultBusyTimeoutMs;
    sqlite3* m_db = nullptr;
    bool m_walMode = false;
    QString m_lockOwner;
    bool m_mayHoldLocks = false; // spares a write when ending a session that never locked
    TAdsCatalogCache m_catalogCache;
    TAdsStatementCache m_statements;
    TClientAuthorizer m_clientAuthorizer;
    TAdsKeptCounts m_keptCounts;
};

// Rolls back at the end of its scope unless Commit was called.
class TAdsTransaction {
public:
    explicit TAdsTransaction(TAdsConnection& connection);
    ~TAdsTransaction();
    void Commit();

private:
    TAdsConnection& m_connection;
    bool m_open = true;
};

// Reads of its scope see one state of the database and share one read transaction, where
// each statement would otherwise open its own. Nothing in it may write. Inside a transaction
// it does nothing.
class TAdsReadScope {
public:
    explicit TAdsReadScope(TAdsConnection& connection);
    ~TAdsReadScope();
    TAdsReadScope(const TAdsReadScope&) = delete;
    TAdsReadScope& operator=(const TAdsReadScope&) = delete;

private:
    TAdsConnection& m_connection;
    bool m_began = false;
};

} // namespace qn
