#pragma once

#include "ipc/infodata.h"
#include "dataclient/mwquerydef.h"
#include "dataclient/permissions.h"
#include "dataset/virtualdataset.h"

#include <QList>
#include <QString>

class QIODevice;

namespace qn {

class TIO;
class TLoader;
class TServiceStream;
struct TQueryResult;

// One field's index kind as the create-table service knows it (2: the autoincrement key).
struct TRemoteIndex {
    QString fieldName;
    quint8 indexKind = 0;
};

// A read-only virtual dataset filled with the answer of datagate's SQL service to one SQL
// text. Execute sends the SQL and appends the reply's rows (close and reopen, or ClearData,
// before a new query). Errors of the service, of the connection and of the reply (none, no
// answer item, no rows) land in LastError() and Info().Error; no stale rows are counted.
class TSeekMWQuery : public TVirtualDataset {
public:
    static constexpr int kDefaultTimeoutMs = 5000;
    // How long Execute, page loads and the table check wait for their answer.
    int RequestTimeoutMs = kDefaultTimeoutMs;

    // io: the connection the requests go through (none: never connected).
    explicit TSeekMWQuery(TIO* io);
    // A read-only query with the source's definitions, open when the source is.
    TSeekMWQuery(TIO* io, TSeekMWQuery& source);
    ~TSeekMWQuery() override;

    QString SQL() const { return m_sql; }
    // A different text resets the last row count to -1.
    void SetSQL(const QString& sql);
    QString TableName() const { return m_tableName; }
    void SetTableName(const QString& name) { m_tableName = name; }
    QString Mandant() const { return m_mandant; }
    virtual void SetMandant(const QString& mandant);
    // name=value lines of table options for the create-table service.
    QString Options;
    QString TableViewFilter() const { return m_tableViewFilter; }
    virtual void SetTableViewFilter(const QString& filter) { m_tableViewFilter = filter; }
    // The SQL text of the last request, after every rewrite.
    QString TestSQL() const { return m_testSql; }
    bool InLoading() const { return m_inLoading; }
    TNotify OnAfterLoad;

    bool IsReadOnly() const { return m_readOnly; }
    // Only a writing query accepts false ("... can not writable" otherwise).
    virtual void SetReadOnly(bool readOnly);

    QString IdFieldName() const { return m_idFieldName; }
    const QList<TRemoteIndex>& RemoteIndexes() const { return m_indexes; }
    qint32 RequestKbLimit = 0; // sent as "MaxRequestKbSize" when above 0
    // A table of another program that is only read (an office mandant's addresses): datagate
    // makes and writes nothing in its folder, and a missing table fails. Sent as "ReadOnlySource".
    bool ReadOnlySource = false;
    // A table whose rows are made again from elsewhere (the caller names): its check asks
    // datagate to set a damaged database aside and make the table in a new one. Sent with the
    // check as "RenewDamaged".
    bool RenewDamaged = false;
    quint8 LoaderMode = 0;

    // The status record of the last synchronous reply, the last error and the row count after
    // it (-1 not connected, failed or SQL changed, -2 after an asynchronous send).
    const TInfoData& Info() const { return m_info; }
    QString LastError() const { return m_lastError; }
    int LastRowCount() const { return m_lastRowCount; }

    void AddField(const QString& name, TFieldType type, quint8 indexKind, int size);
    quint8 IndexKindOf(const QString& fieldName) const;
    virtual void SetDefinitions(const QList<TMWQueryDef>& defs, const QString& options, const QString& tableName,
                                const QString& mandant);
    virtual void MergeDefinitions(const TSeekMWQuery& source);
    void AssignDefinitions(const TSeekMWQuery& source);
    // Mandant, table and options at once; registers the rights to check the table with.
    void SetQueryInfo(const QString& mandant, const QString& tableName, const QString& options, TPermissions rights);

    void Execute() { ExecuteSQL(RequestTimeoutMs); }
    // Sends the SQL and, with a time-out, waits and loads the reply (0 when done); with 0
    // posts it and returns the request number. A damaged reply raises after its rows were
    // taken back.
    virtual qint32 ExecuteSQL(int timeoutMs);
    // The create-table service's check of the table; the error text, empty when fine.
    QString CheckStructure();
    // The next open or CheckStructure checks the table again.
    void ForgetCheck();
    [[noreturn]] virtual void RemoteLocate();
    void DropTable();

    // SELECT * FROM table WHERE filter, run when the filter is switched on while connected.
    QString Filter() const { return m_filter; }
    void SetFilter(const QString& filter);
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool filtered);

    static void ClearLastErrors();
    static bool HasLastErrors();

    TIO* IO() const { return m_io; }
    bool IsConnected() const;

protected:
    // Hook with the request item before it is packed.
    virtual void AddRequestParams(TServiceStream& item) { Q_UNUSED(item); }
    // Loads the rows of a reply item's data part.
    virtual void ReadReply(QIODevice* data, const TServiceStream& reply);
    void InternalOpen() override;
    // Page loads keep the controls enabled.
    void SetKeepControls(bool keep) { m_keepControls = keep; }
    void LogLastError(const QString& where, const QString& error) const;
    void SetLastError(const QString& error) { m_lastError = error; }
    void SetReadOnlyFlag(bool readOnly)
    {
        m_readOnly = readOnly;
        ApplyReadOnly();
    }
    // A request item of the SQL service for the query's table and mandant.
    TServiceStream& AddServiceItem(TLoader& loader, const QString& function);
    // Sends synchronously; false with error set when no answer, an error or no answer item
    // came back.
    bool SendRequest(TLoader& loader, int timeoutMs, QString& error);
    // The query's request item (SQL text, mandant, table, then AddRequestParams), packed;
    // gives the service function.
    QString BuildQueryRequest(TLoader& loader);
    // Sends the query's request and waits for the answer, as ExecuteSync does.
    virtual bool Exchange(TLoader& loader, int timeoutMs, TQueryResult& result);

private:
    QString BuildRequestSql(TServiceStream& item);
    void ApplyReadOnly();

    TIO* m_io;
    QString m_sql;
    QString m_tableName;
    QString m_mandant;
    QString m_tableViewFilter;
    QString m_testSql;
    QString m_idFieldName = QStringLiteral("ID");
    QList<TRemoteIndex> m_indexes;
    bool m_readOnly = true;
    bool m_inLoading = false;
    bool m_keepControls = false;
    TInfoData m_info;
    QString m_lastError;
    int m_lastRowCount = -1;
    QString m_filter;
    bool m_filtered = false;
};

// What a query sends and datagate's SQL service answers.
namespace QueryText {
inline QString SqlService() { return QStringLiteral("KBMMW_SQLSERVICE"); }
inline QString CreateTableService() { return QStringLiteral("KBMMW_CREATETABLESERVICE"); }
inline QString NotConnected() { return QStringLiteral("Verbindung nicht geöffnet"); }
inline QString NoAnswer() { return QStringLiteral("Keine Antwort vom Datenserver (Zeitüberschreitung)"); }
inline QString NoAnswerItem() { return QStringLiteral("Antwort des Datenservers ohne Eintrag"); }
inline QString NotCarriedOut() { return QStringLiteral("Der Datenserver hat die Anfrage nicht ausgeführt"); }
inline QString NoRows() { return QStringLiteral("Antwort des Datenservers ohne Datensätze"); }
inline QString UidField() { return QStringLiteral("__UID__"); }
} // namespace QueryText

} // namespace qn
