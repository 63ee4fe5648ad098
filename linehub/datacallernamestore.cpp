/*
 * Keeps the caller-name table and reads the mandants' address tables through datagate queries
 * opened on m_io. Each method opens its own query. The caller-name table is opened either through
 * OpenCallerNames or with the same definitions and rights, while ReadAddresses reads the
 * "Adressen" table in the folder it is given. RecreateTable empties the table, AppendRows fills it
 * in one update block, and Lookup takes the first row of the lookup SQL. RecreateTable and
 * AppendRows return failures as datagate's error text; in ReadAddresses and Lookup, Run throws
 * them.
 */
#include "linehub/datacallernamestore.h"

#include "foundation/exception.h"
#include "linehub/callerdb.h"
#include "transport/customresolverquery.h"
#include "transport/field.h"
#include "transport/permissions.h"

namespace qn {

namespace {

// Create, update and restructure rights together; the rebuild's table and the lookup's query both
// open with them.
constexpr auto kAllRights = TPermissions(CANCREATE | CANUPDATE | CANRESTRUCT);

// The caller-name table at its folder, checked (and created) by datagate when opened.
std::unique_ptr<TResolverMWQuery> OpenCallerNames(TIO* io, const QString& folder)
{
    auto table = std::make_unique<TResolverMWQuery>(io);
    // The caller-name fields, under TCallerDB's table name, in the given folder.
    table->SetDefinitions(TDataCallerNameStore::CallerNameDefinitions(), {}, TCallerDB::TableName(), folder);
    table->SetQueryInfo(folder, TCallerDB::TableName(), {}, kAllRights);
    table->Open();
    // The caller owns the opened query; it stays open until the unique_ptr is destroyed.
    return table;
}

// Runs the query's SQL; a failure raises with datagate's text.
void Run(TSeekMWQuery& query, const QString& sql, int timeoutMs)
{
    query.SetSQL(sql);
    query.ExecuteSQL(timeoutMs);
    // An empty error text counts as success; any other text is raised as an Exception, so callers
    // of Run never read rows of a failed query.
    if (!query.LastError().isEmpty())
        throw Exception(query.LastError());
}

// The named field of the current row, as a string.
QString Text(const TDataSet& row, const QString& field)
{
    return row.FieldByName(field).AsString();
}

} // namespace

const QList<TMWQueryDef>& TDataCallerNameStore::CallerNameDefinitions()
{
    // Built once, on the first call, and shared by every later call; a function-local static is
    // initialised in a thread-safe way.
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
    // The eight fields ReadAddresses takes from each row, built once like CallerNameDefinitions.
    static const QList<TMWQueryDef> defs {
        {QStringLiteral("ID"), ftAutoInc, 0, 0},     {QStringLiteral("NName"), ftString, 50, 0},
        {QStringLiteral("VName"), ftString, 50, 0},  {QStringLiteral("Abt"), ftString, 100, 0},
        {QStringLiteral("IX"), ftBlob, 0, 0},        {QStringLiteral("adr_42_"), ftString, 20, 0},
        {QStringLiteral("Ort"), ftString, 50, 0},    {QStringLiteral("strasse"), ftString, 50, 0},
    };
    return defs;
}

// The store keeps io without owning it, so io must outlive the store: every method opens queries
// on it.
TDataCallerNameStore::TDataCallerNameStore(TIO* io, QString tableFolder)
    : m_io(io)
    , m_folder(std::move(tableFolder))
{
}

QString TDataCallerNameStore::RecreateTable()
{
    std::unique_ptr<TResolverMWQuery> table = OpenCallerNames(m_io, m_folder);
    // A failed drop returns its error at once, without the Close and Open below.
    table->DropTable();
    if (!table->LastError().isEmpty())
        return table->LastError();
    table->Close();
    table->Open(); // created again, empty
    // Empty text when the reopen succeeded, otherwise datagate's error.
    return table->LastError();
}

std::vector<TAddressRow> TDataCallerNameStore::ReadAddresses(const QString& mandantFolder)
{
    TSeekMWQuery source(m_io);
    // Only AddressDefinitions' fields are read; unlike the caller-name table, no query info or
    // rights are set here.
    source.SetDefinitions(AddressDefinitions(), {}, QStringLiteral("Adressen"), mandantFolder);
    source.Open();
    // A failure throws through Run, so no partly filled vector is ever returned.
    Run(source, TCallerDB::AddressSql(), TSeekMWQuery::kDefaultTimeoutMs);
    std::vector<TAddressRow> rows;
    // One TAddressRow for each result row, from First to Eof, in the order the SQL returns them.
    for (source.First(); !source.Eof(); source.Next()) {
        // ID is read as an int and the rest as text. The IX blob becomes text by Latin-1, one char
        // per byte, just as AppendRows turns its ix text back into bytes with toLatin1.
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
    std::unique_ptr<TResolverMWQuery> table = OpenCallerNames(m_io, m_folder);
    // No row's Post is checked on its own; only EndUpdate's result decides success.
    table->BeginUpdate();
    for (const TCallerNameRow& row : rows) {
        // Each row is Append, four fields set by name, then Post. ID is left unset because it is
        // the auto-increment field.
        table->Append();
        table->FieldByName(QStringLiteral("Mandant")).SetValue(row.mandant);
        table->FieldByName(QStringLiteral("Name")).SetValue(row.name);
        table->FieldByName(QStringLiteral("IX")).SetValue(row.ix.toLatin1());
        table->FieldByName(QStringLiteral("AdressID")).SetValue(row.adressId);
        table->Post();
    }
    // Empty text on success. An empty rows vector still opens the table and runs an empty update.
    return table->EndUpdate() ? QString() : table->LastError();
}

std::optional<TCallerHit> TDataCallerNameStore::Lookup(const QString& digits)
{
    TSeekMWQuery query(m_io);
    query.SetDefinitions(CallerNameDefinitions(), {}, TCallerDB::TableName(), m_folder);
    // Opening checks (and creates) the table with its full-text index, as the rebuild does: a
    // lookup before the first rebuild then finds no rows instead of a table without an index.
    query.SetQueryInfo(m_folder, TCallerDB::TableName(), {}, kAllRights);
    query.Open();
    // Runs with TCallerDB's lookup timeout; a query error throws instead of returning no hit.
    Run(query, TCallerDB::LookupSql(digits), TCallerDB::kLookupTimeoutMs);
    query.First();
    // Only the first row counts; no rows gives nullopt, e.g. for a number not in the table.
    if (query.Eof())
        return std::nullopt;
    // The hit is the first row's Name, AdressID and Mandant.
    return TCallerHit {Text(query, QStringLiteral("Name")), query.FieldByName(QStringLiteral("AdressID")).Value().toInt(),
                       query.FieldByName(QStringLiteral("Mandant")).Value().toInt()};
}

} // namespace qn
