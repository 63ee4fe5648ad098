/*
 * Reaches the caller-name table and the mandants' address tables through datagate queries on one
 * TIO connection. Each method builds its own query with the store's folder, runs one step and lets
 * it go, so calls share nothing but the connection, the folder and the lookup timeout. Reads raise
 * on a datagate error, while changes to the table return datagate's error text, empty when done.
 * Lookups wait the store's own timeout, deletes wait kDeleteTimeoutMs, and everything else uses
 * the query default.
 */
#include "linehub/calls/datacallernamestore.h"

#include "foundation/base/exception.h"
#include "linehub/calls/callerdb.h"
#include "dataclient/customresolverquery.h"
#include "dataset/field.h"
#include "wire/ebadstream.h"
#include "dataclient/permissions.h"

namespace qn {

namespace {

// Create, update and restructure rights, given to each query on the caller-name table.
constexpr auto kAllRights = TPermissions(CANCREATE | CANUPDATE | CANRESTRUCT);

// Deleting a whole table's rows with their full-text entries takes longer than a lookup.
constexpr int kDeleteTimeoutMs = 60000;

// The caller-name table at its folder for changes, checked (and created) by datagate when opened.
std::unique_ptr<TResolverMWQuery> OpenResolver(TIO* io, const QString& folder)
{
    auto table = std::make_unique<TResolverMWQuery>(io);
    table->SetDefinitions(TDataCallerNameStore::CallerNameDefinitions(), {}, TCallerDB::TableName(), folder);
    table->SetQueryInfo(folder, TCallerDB::TableName(), {}, kAllRights);
    table->Open();
    return table;
}

// Runs the query's SQL; a failure raises with datagate's text.
void Run(TSeekMWQuery& query, const QString& sql, int timeoutMs)
{
    query.SetSQL(sql);
    query.ExecuteSQL(timeoutMs);
    // Any nonempty error text after execution raises with that text, before any row is read.
    if (!query.LastError().isEmpty())
        throw Exception(query.LastError());
}

QString Text(const TDataSet& row, const QString& field)
{
    return row.FieldByName(field).AsString();
}

} // namespace

const QList<TMWQueryDef>& TDataCallerNameStore::CallerNameDefinitions()
{
    // Built once on first use and returned by reference, so every query on the table shares the
    // same list.
    static const QList<TMWQueryDef> defs {
        {QStringLiteral("ID"), ftAutoInc, 0, 2},
        {QStringLiteral("AdressID"), ftInteger, 0, 1},
        {QStringLiteral("Mandant"), ftInteger, 0, 1},
        {QStringLiteral("Name"), ftString, 200, 5},
        {QStringLiteral("IX"), ftBlob, 0, 5},
    };
    return defs;
}

const QList<TMWQueryDef>& TDataCallerNameStore::AddressDefinitions()
{
    // Built once like the list above; ReadAddresses reads each of these fields by name.
    static const QList<TMWQueryDef> defs {
        {QStringLiteral("ID"), ftAutoInc, 0, 0},     {QStringLiteral("NName"), ftString, 50, 0},
        {QStringLiteral("VName"), ftString, 50, 0},  {QStringLiteral("Abt"), ftString, 100, 0},
        {QStringLiteral("IX"), ftBlob, 0, 0},        {QStringLiteral("adr_42_"), ftString, 20, 0},
        {QStringLiteral("Ort"), ftString, 50, 0},    {QStringLiteral("strasse"), ftString, 50, 0},
    };
    return defs;
}

TDataCallerNameStore::TDataCallerNameStore(TIO* io, QString tableFolder, int lookupTimeoutMs)
    : m_io(io)
    , m_folder(std::move(tableFolder))
    , m_lookupTimeoutMs(lookupTimeoutMs)
{
}

std::unique_ptr<TSeekMWQuery> TDataCallerNameStore::OpenCallerNames(int timeoutMs) const
{
    auto query = std::make_unique<TSeekMWQuery>(m_io);
    query->RequestTimeoutMs = timeoutMs;
    query->SetDefinitions(CallerNameDefinitions(), {}, TCallerDB::TableName(), m_folder);
    query->SetQueryInfo(m_folder, TCallerDB::TableName(), {}, kAllRights);
    query->Open();
    return query;
}

qint64 TDataCallerNameStore::LastRowId()
{
    std::unique_ptr<TSeekMWQuery> query = OpenCallerNames();
    // Only the highest ID is fetched; an empty table leaves the query at Eof and gives 0.
    Run(*query, QStringLiteral("Select ID from ") + TCallerDB::TableName() + QStringLiteral(" order by ID desc limit 1"),
        TSeekMWQuery::kDefaultTimeoutMs);
    query->First();
    return query->Eof() ? 0 : query->FieldByName(QStringLiteral("ID")).Value().toLongLong();
}

QString TDataCallerNameStore::RecreateTable()
{
    std::unique_ptr<TResolverMWQuery> table = OpenResolver(m_io, m_folder);
    table->DropTable();
    // A failed drop returns datagate's text at once, without reopening.
    if (!table->LastError().isEmpty())
        return table->LastError();
    table->Close();
    table->Open(); // created again, empty
    // Empty when reopening created the table again, otherwise datagate's reason.
    return table->LastError();
}

QString TDataCallerNameStore::RenewIfDamaged()
{
    TSeekMWQuery table(m_io);
    table.SetDefinitions(CallerNameDefinitions(), {}, TCallerDB::TableName(), m_folder);
    table.SetQueryInfo(m_folder, TCallerDB::TableName(), {}, kAllRights);
    table.RenewDamaged = true;
    table.ForgetCheck(); // a table checked before may have been damaged since
    // The table is never opened here: only the structure check runs, and its text comes back as
    // is.
    return table.CheckStructure();
}

std::vector<TAddressRow> TDataCallerNameStore::ReadAddresses(const QString& mandantFolder, qint32 afterId, int count)
{
    TSeekMWQuery source(m_io);
    source.ReadOnlySource = true; // the office program's folder
    // Read through the address definitions with no query info, unlike the caller-name table.
    source.SetDefinitions(AddressDefinitions(), {}, QStringLiteral("Adressen"), mandantFolder);
    source.Open();
    source.SetSQL(TCallerDB::AddressSql(afterId, count));
    source.ExecuteSQL(TSeekMWQuery::kDefaultTimeoutMs);
    // A wrong-size stream error raises EPageTooLarge instead of a plain Exception, so the caller
    // can tell an oversized page from other failures.
    if (EBadStream::IsWrongSize(source.LastError()))
        throw EPageTooLarge(source.LastError());
    if (!source.LastError().isEmpty())
        throw Exception(source.LastError());
    std::vector<TAddressRow> rows;
    for (source.First(); !source.Eof(); source.Next()) {
        // IX is a blob taken as Latin-1 bytes; the other text fields go through AsString, and the
        // ID is read as an int.
        rows.push_back({source.FieldByName(QStringLiteral("ID")).Value().toInt(), Text(source, QStringLiteral("NName")),
                        Text(source, QStringLiteral("VName")), Text(source, QStringLiteral("Abt")),
                        QString::fromLatin1(source.FieldByName(QStringLiteral("IX")).Value().toByteArray()),
                        Text(source, QStringLiteral("adr_42_")), Text(source, QStringLiteral("Ort")),
                        Text(source, QStringLiteral("strasse"))});
    }
    return rows;
}

QString TDataCallerNameStore::AppendRows(const std::vector<TCallerNameRow>& rows)
{
    std::unique_ptr<TResolverMWQuery> table = OpenResolver(m_io, m_folder);
    // All appends fall between BeginUpdate and EndUpdate; an empty list still opens the table and
    // runs both.
    table->BeginUpdate();
    for (const TCallerNameRow& row : rows) {
        table->Append();
        table->FieldByName(QStringLiteral("Mandant")).SetValue(row.mandant);
        table->FieldByName(QStringLiteral("Name")).SetValue(row.name);
        // Written back as Latin-1 bytes, the reverse of how ReadAddresses reads an address's IX;
        // ID is left to the autoinc field.
        table->FieldByName(QStringLiteral("IX")).SetValue(row.ix.toLatin1());
        table->FieldByName(QStringLiteral("AdressID")).SetValue(row.adressId);
        table->Post();
    }
    return table->EndUpdate() ? QString() : table->LastError();
}

QString TDataCallerNameStore::DeleteRows(const QString& condition)
{
    std::unique_ptr<TSeekMWQuery> query = OpenCallerNames();
    // The condition goes into the SQL as given, as a where-clause body such as "ID <= 42".
    query->SetSQL(QStringLiteral("Delete from ") + TCallerDB::TableName() + QStringLiteral(" where ") + condition);
    // Deletes wait kDeleteTimeoutMs, not the timeout the query was opened with.
    query->ExecuteSQL(kDeleteTimeoutMs);
    return query->LastError();
}

QString TDataCallerNameStore::DeleteRowsUpTo(qint64 id)
{
    // With 42: the rows whose ID is 42 or less.
    return DeleteRows(QStringLiteral("ID <= ") + QString::number(id));
}

QString TDataCallerNameStore::DeleteRowsAbove(qint64 id)
{
    // The complement of DeleteRowsUpTo: with 42, rows 43 and above.
    return DeleteRows(QStringLiteral("ID > ") + QString::number(id));
}

std::optional<TCallerHit> TDataCallerNameStore::Lookup(const QString& digits)
{
    // Opening checks (and creates) the table with its full-text index, as the rebuild does: a
    // lookup before the first rebuild then finds no rows instead of a table without an index.
    std::unique_ptr<TSeekMWQuery> query = OpenCallerNames(m_lookupTimeoutMs);
    // Any datagate error raises rather than giving no hit, so only an answered query without rows
    // gives nullopt.
    Run(*query, TCallerDB::LookupSql(digits), m_lookupTimeoutMs);
    query->First();
    if (query->Eof())
        return std::nullopt;
    // When several rows match, only the first in the order LookupSql gives counts.
    return TCallerHit {Text(*query, QStringLiteral("Name")), query->FieldByName(QStringLiteral("AdressID")).Value().toInt(),
                       query->FieldByName(QStringLiteral("Mandant")).Value().toInt()};
}

} // namespace qn
