/*
 * Implements a read-only virtual dataset whose rows come from the SQL service over a TIO
 * connection. ExecuteSQL builds one request item through BuildQueryRequest. That picks the service
 * function from the SQL's first keyword and, for row queries, lets BuildRequestSql add the key and
 * UID fields and fill the item's structure. ExecuteSQL then waits through Exchange, turns every
 * kind of failure into LastError and Info().Error, and loads the reply's data part through
 * ReadReply. Opening checks the table through the create-table service, and TCheckTable keeps the
 * outcome until ForgetCheck.
 */
#include "dataclient/seekmwquery.h"

#include "dataclient/checktable.h"
#include "dataclient/io.h"
#include "dataclient/mwloader.h"
#include "dataclient/querysqltext.h"
#include "ipc/threadstrings.h"

#include <QBuffer>
#include <QScopeGuard>

namespace qn {

namespace {

// Positions in the message's Values list for the SQL text, the mandant and the table name. Every
// request builder here writes the same positions; table-level requests put the table name in the
// SQL position.
constexpr qsizetype kSqlValue = 0;
constexpr qsizetype kMandantValue = 9;
constexpr qsizetype kTableValue = 14;

// Keeps the data set's controls disabled for the span of a request.
class TControlsScope {
public:
    // With active false neither call is made; ExecuteSQL passes that when keep-controls is set.
    // Enabling in the destructor covers every exit, including early returns and the rethrow in
    // ExecuteSQL.
    TControlsScope(TDataSet& dataSet, bool active) : m_dataSet(dataSet), m_active(active)
    {
        if (m_active)
            m_dataSet.DisableControls();
    }
    ~TControlsScope()
    {
        if (m_active)
            m_dataSet.EnableControls();
    }
    TControlsScope(const TControlsScope&) = delete;
    TControlsScope& operator=(const TControlsScope&) = delete;

private:
    TDataSet& m_dataSet;
    bool m_active;
};

} // namespace

TSeekMWQuery::TSeekMWQuery(TIO* io) : m_io(io)
{
}

TSeekMWQuery::TSeekMWQuery(TIO* io, TSeekMWQuery& source) : m_io(io)
{
    // Definitions are copied before Open, so InternalOpen finds field definitions and checks the
    // table of the copy's mandant.
    AssignDefinitions(source);
    if (source.Active())
        Open();
}

TSeekMWQuery::~TSeekMWQuery() = default;

bool TSeekMWQuery::IsConnected() const
{
    return m_io != nullptr && m_io->IsConnected();
}

void TSeekMWQuery::SetSQL(const QString& sql)
{
    // Only a changed text invalidates the row count; setting the same text again keeps it.
    if (sql != m_sql)
        m_lastRowCount = -1;
    m_sql = sql;
}

void TSeekMWQuery::SetMandant(const QString& mandant)
{
    // Goes through MandantPath; the tests show "ALL:Daten" stored as "ALL:Daten\\" and "C" as
    // "C:\\". SetDefinitions and SetQueryInfo store the mandant as given instead.
    m_mandant = MandantPath(mandant);
}

void TSeekMWQuery::SetReadOnly(bool readOnly)
{
    // Only true is accepted. A subclass can clear the flag through SetReadOnlyFlag.
    if (!readOnly)
        throw Exception(QStringLiteral("TSeekMWQuery can not writable"));
    m_readOnly = true;
}

void TSeekMWQuery::ApplyReadOnly()
{
    // Called from InternalOpen after the base open has created the fields.
    for (int i = 0; i < FieldCount(); ++i)
        Fields(i).ReadOnly = m_readOnly;
}

void TSeekMWQuery::AddField(const QString& name, TFieldType type, quint8 indexKind, int size)
{
    // The definition list is copied, extended and set back whole.
    QList<TFieldDef> defs = FieldDefs();
    defs.append({ name, type, static_cast<quint16>(size) });
    SetFieldDefs(std::move(defs));
    // An autoincrement field becomes the id field and always gets index kind 2, whatever indexKind
    // says; other fields get an index only when indexKind is nonzero.
    if (type == ftAutoInc) {
        m_idFieldName = name;
        m_indexes.append({ name, 2 });
    } else if (indexKind != 0) {
        m_indexes.append({ name, indexKind });
    }
}

quint8 TSeekMWQuery::IndexKindOf(const QString& fieldName) const
{
    // Case-insensitive; the first match wins, so a name added twice keeps its first kind. Unknown
    // names give 0.
    for (const TRemoteIndex& index : m_indexes) {
        if (index.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return index.indexKind;
    }
    return 0;
}

void TSeekMWQuery::SetDefinitions(const QList<TMWQueryDef>& defs, const QString& options, const QString& tableName,
                                  const QString& mandant)
{
    // Appends to the current fields and indexes. Unlike AddField, an autoincrement field takes its
    // index kind from the definition rather than a forced 2.
    for (const TMWQueryDef& def : defs) {
        QList<TFieldDef> fields = FieldDefs();
        fields.append({ def.name, def.type, static_cast<quint16>(def.size) });
        SetFieldDefs(std::move(fields));
        if (def.type == ftAutoInc)
            m_idFieldName = def.name;
        if (def.indexKind != 0)
            m_indexes.append({ def.name, def.indexKind });
    }
    Options = options;
    // Empty mandant or table arguments keep the current values.
    if (!mandant.isEmpty())
        m_mandant = mandant;
    if (!tableName.isEmpty())
        m_tableName = tableName;
}

void TSeekMWQuery::MergeDefinitions(const TSeekMWQuery& source)
{
    if (!source.Mandant().isEmpty())
        m_mandant = source.Mandant();
    if (!source.TableName().isEmpty())
        m_tableName = source.TableName();
    Options = source.Options;
    QList<TFieldDef> fields = FieldDefs();
    for (const TFieldDef& def : source.FieldDefs()) {
        fields.append(def);
        if (def.type == ftAutoInc)
            m_idFieldName = def.name;
    }
    SetFieldDefs(std::move(fields));
    m_indexes.append(source.RemoteIndexes());
}

void TSeekMWQuery::AssignDefinitions(const TSeekMWQuery& source)
{
    m_tableName = source.TableName();
    SetMandant(source.Mandant());
    Options = source.Options;
    SetFieldDefs(source.FieldDefs());
    m_idFieldName = source.IdFieldName();
    m_indexes = source.RemoteIndexes();
}

void TSeekMWQuery::SetQueryInfo(const QString& mandant, const QString& tableName, const QString& options,
                                TPermissions rights)
{
    Options = options;
    m_mandant = mandant;
    m_tableName = tableName;
    // CheckStructure's Check later asks TCheckTable for the rights registered here under the table
    // name.
    TCheckTable::Instance().AddPermission(tableName, rights);
}

void TSeekMWQuery::InternalOpen()
{
    // Throws before the base open when there are no definitions.
    if (FieldDefs().isEmpty())
        throw Exception(QStringLiteral("No FieldDefs assigned"));
    // The order matters: the base open creates the fields, the read-only flag is then applied to
    // them, and only then is the table checked.
    TVirtualDataset::InternalOpen();
    ApplyReadOnly();
    CheckStructure();
}

void TSeekMWQuery::RemoteLocate()
{
    throw Exception(QStringLiteral("RemoteLocate nicht für TSeekMWQuery unterstützt!"));
}

QString TSeekMWQuery::BuildRequestSql(TServiceStream& item)
{
    const QList<TSelectItem> items = SelectListItems(m_sql);
    TStructList& structure = item.Structure();
    const TSelectItem* first = nullptr;
    bool namesUid = false;
    bool namesId = false;
    for (const TSelectItem& entry : items) {
        namesUid = namesUid || entry.name.compare(QueryText::UidField(), Qt::CaseInsensitive) == 0;
        namesId = namesId || entry.name.compare(m_idFieldName, Qt::CaseInsensitive) == 0;
        if (const TField* field = FindField(entry.name)) {
            // The field's own spelling from FindField is used, not the item's.
            structure.SetFieldFlag(FieldDefs(), field->FieldName(), 0);
            if (first == nullptr)
                first = &entry;
        }
    }
    QString sql = m_sql;
    if (first != nullptr) {
        // Rows come back with their key and UID so that changes can be written back.
        QStringList extra;
        if (!namesId && FindField(m_idFieldName) != nullptr)
            extra.append(m_idFieldName);
        if (!namesUid && FindField(QueryText::UidField()) != nullptr)
            extra.append(QueryText::UidField());
        if (!extra.isEmpty())
            sql = InsertSelectFields(sql, first->end, extra);
    }
    // The UID and id fields are flagged whether or not the list named them.
    for (const QString& name : { QueryText::UidField(), m_idFieldName }) {
        if (const TField* field = FindField(name))
            structure.SetFieldFlag(FieldDefs(), field->FieldName(), 0);
    }
    // The full field list goes with every row request.
    if (structure.isEmpty())
        structure.BuildStructList(FieldDefs());
    return sql;
}

qint32 TSeekMWQuery::ExecuteSQL(int timeoutMs)
{
    // Reset first, so a call that fails early shows no error, info or row count of the previous
    // call.
    m_info = {};
    m_lastError.clear();
    m_lastRowCount = -1;
    qint32 number = 0;
    // Without a connection nothing is sent. The error is logged, but OnAfterLoad is not called.
    if (!IsConnected()) {
        m_lastError = QueryText::NotConnected();
        LogLastError(QStringLiteral("function TSeekMWQuery.ExecuteSQL"), m_lastError);
        return 0;
    }
    TControlsScope controls(*this, !m_keepControls);
    TMWLoader loader(*m_io, LoaderMode);
    const QString function = BuildQueryRequest(loader);

    // A time-out of 0 or less posts without waiting. The request number is returned and the row
    // count becomes -2; no reply is loaded into this dataset.
    if (timeoutMs <= 0) {
        number = loader.PostRequest(false);
        m_lastRowCount = -2;
        return number;
    }

    TQueryResult& result = loader.Result();
    const bool answered = Exchange(loader, timeoutMs, result);
    m_info = result.Info;
    // Only the first answer item is read.
    const TServiceStream* reply = result.Answer->GetCount() > 0 ? &result.Answer->GetItem(0) : nullptr;
    // Checked in this order: no answer, a service error, no answer item, and then, for LOADMESSAGE
    // only, an empty data part. Other functions accept an empty data part.
    if (!answered)
        m_lastError = NoAnswerText(result, QueryText::NoAnswer());
    else if (!m_info.Error.isEmpty())
        m_lastError = m_info.Error;
    else if (reply == nullptr)
        m_lastError = QueryText::NoAnswerItem();
    else if (function == u"LOADMESSAGE" && reply->GetPart(TServiceStream::DataPart).isEmpty())
        m_lastError = QueryText::NoRows();
    if (!m_lastError.isEmpty()) {
        // A failed request must not read as an answer: the error goes where callers look.
        if (m_info.Error.isEmpty())
            m_info.Error = m_lastError;
        if (OnAfterLoad)
            OnAfterLoad(*this);
        LogLastError(QStringLiteral("function TSeekMWQuery.ExecuteSQL"), m_lastError);
        return 0;
    }

    m_inLoading = true;
    // Execute appends rows, so the count before loading marks what the catch trims back to.
    // Example: 3 rows are there and a damaged reply adds 2 before it throws; RemoveRowsFrom(3)
    // leaves the first 3.
    const int rowsBefore = Provider().GetRecordCount();
    try {
        // The local copy backs the QBuffer and lives until ReadReply returns.
        QByteArray data = reply->GetPart(TServiceStream::DataPart);
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        ReadReply(&buffer, *reply);
    } catch (const Exception& e) {
        // Rows of a damaged reply are taken back: what stays is what was there before.
        m_inLoading = false;
        m_lastError = e.message();
        m_info.Error = m_lastError;
        if (Active() && Provider().GetRecordCount() > rowsBefore) {
            Provider().RemoveRowsFrom(rowsBefore);
            Resync();
        }
        if (OnAfterLoad)
            OnAfterLoad(*this);
        // Rethrown after cleanup; LastRowCount stays -1 from the reset at the start.
        throw;
    }
    m_inLoading = false;
    if (OnAfterLoad)
        OnAfterLoad(*this);
    // This is the dataset's total, not the reply's row count: after a second run of three rows it
    // is 6.
    m_lastRowCount = RecordCount();
    // A synchronous call returns 0 whether it failed or not; callers read LastError.
    return 0;
}

QString TSeekMWQuery::BuildQueryRequest(TLoader& loader)
{
    TServiceStream& item = loader.AddRequest();
    // A limit of 0 or less leaves the value out.
    if (RequestKbLimit > 0)
        item.Values().SetValue(QStringLiteral("MaxRequestKbSize"), QString::number(RequestKbLimit));
    if (ReadOnlySource)
        item.Values().SetValue(QStringLiteral("ReadOnlySource"), QStringLiteral("1"));
    item.SetServiceName(QueryText::SqlService());
    TInternalMessage& message = item.Message();
    message.ServiceName = QueryText::SqlService();
    // Only LOADMESSAGE statements are rewritten. DEFAULTSQL and DROPTABLE statements go exactly as
    // written.
    const QString function = SqlFunctionName(m_sql);
    message.FunctionName = function;
    message.Values[kSqlValue] = function == u"LOADMESSAGE" ? BuildRequestSql(item) : m_sql;
    message.Values[kMandantValue] = m_mandant;
    message.Values[kTableValue] = m_tableName;
    AddRequestParams(item);
    // TestSQL records the text actually sent, after the rewrite.
    m_testSql = message.Values[kSqlValue].ToString();
    // Packing comes after AddRequestParams, so a subclass can add to the item before it is packed.
    item.PackParts(m_io->Identity());
    return function;
}

bool TSeekMWQuery::Exchange(TLoader& loader, int timeoutMs, TQueryResult& result)
{
    // Virtual, so subclasses can change how the exchange is done; the default waits synchronously.
    return ExecuteSync(loader, timeoutMs, result);
}

TServiceStream& TSeekMWQuery::AddServiceItem(TLoader& loader, const QString& function)
{
    TServiceStream& item = loader.AddRequest();
    item.SetServiceName(QueryText::SqlService());
    item.Message().ServiceName = QueryText::SqlService();
    item.Message().FunctionName = function;
    // Table-level functions put the table name in the SQL position too. The item is left unpacked
    // for the caller.
    item.Message().Values[kSqlValue] = m_tableName;
    item.Message().Values[kMandantValue] = m_mandant;
    item.Message().Values[kTableValue] = m_tableName;
    return item;
}

bool TSeekMWQuery::SendRequest(TLoader& loader, int timeoutMs, QString& error)
{
    // Unlike ExecuteSQL, an empty data part is not an error here, and nothing is logged.
    error.clear();
    if (!IsConnected()) {
        error = QueryText::NotConnected();
        return false;
    }
    TQueryResult& result = loader.Result();
    if (!ExecuteSync(loader, timeoutMs, result))
        error = NoAnswerText(result, QueryText::NoAnswer());
    else if (!result.Info.Error.isEmpty())
        error = result.Info.Error;
    else if (result.Answer->GetCount() == 0)
        error = QueryText::NoAnswerItem();
    return error.isEmpty();
}

void TSeekMWQuery::ReadReply(QIODevice* data, const TServiceStream& reply)
{
    Q_UNUSED(reply);
    LoadFromStream(data);
}

QString TSeekMWQuery::CheckStructure()
{
    // Without a mandant nothing is checked and no ForgetCheck runs.
    if (m_mandant.isEmpty())
        return QStringLiteral("No Mandant");
    QString message;
    // The third argument is false here and true in ForgetCheck.
    const TPermissions rights = TCheckTable::Instance().Check(m_mandant, m_tableName, false, message);
    // Empty rights send nothing and return Check's message; in the tests, a second open of a table
    // already checked sends no check.
    if (rights == TPermissions())
        return message;
    // A check that did not succeed has made sure of nothing: the next open checks again.
    auto uncheck = qScopeGuard([this] { ForgetCheck(); });
    if (!IsConnected())
        return QueryText::NotConnected();
    TMWLoader loader(*m_io, LoaderMode);
    TServiceStream& item = loader.AddRequest();
    // Each field's index kind comes from IndexKindOf; in the test Name carries 5 and ID carries 2.
    item.Structure().BuildStructListEx(FieldDefs(), [this](const QString& name) { return IndexKindOf(name); });
    item.Structure().IndexText = Options;
    if (RenewDamaged)
        item.Values().SetValue(QStringLiteral("RenewDamaged"), QStringLiteral("1"));
    item.SetServiceName(QueryText::CreateTableService());
    item.Message().ServiceName = QueryText::CreateTableService();
    // The rights travel as text in the function name; CANCREATE, CANUPDATE and CANRESTRUCT give
    // "CANCREATE,CANUPDATE,CANRESTRUCT", which the test matches.
    item.Message().FunctionName = PermissionsToText(rights);
    item.Message().Values[kSqlValue] = m_tableName;
    item.Message().Values[kMandantValue] = m_mandant;
    item.PackParts(m_io->Identity());
    if (!ExecuteSync(loader, RequestTimeoutMs, loader.Result()))
        return NoAnswerText(loader.Result(), QueryText::NoAnswer());
    // Only an answer without an error keeps the check. The not-connected and no-answer returns
    // both let the guard forget it.
    if (loader.Result().Info.Error.isEmpty())
        uncheck.dismiss();
    return loader.Result().Info.Error;
}

void TSeekMWQuery::DropTable()
{
    // Without a mandant nothing is sent.
    if (m_mandant.isEmpty())
        return;
    // Sent through Execute with the DROPTABLE function. Clearing the SQL afterwards keeps a later
    // Execute from repeating the drop and resets the row count. Forgetting the check makes the
    // next open check the table again.
    SetSQL(u"DROP TABLE " + m_tableName);
    Execute();
    SetSQL({});
    ForgetCheck();
}

void TSeekMWQuery::ForgetCheck()
{
    QString message;
    TCheckTable::Instance().Check(m_mandant, m_tableName, true, message);
}

void TSeekMWQuery::SetFilter(const QString& filter)
{
    // The same text does nothing. A new text while filtered reruns the select by switching
    // filtering off and on.
    if (filter == m_filter)
        return;
    m_filter = filter;
    if (m_filtered) {
        SetFiltered(false);
        SetFiltered(true);
    }
}

void TSeekMWQuery::SetFiltered(bool filtered)
{
    if (!filtered) {
        m_filtered = false;
        return;
    }
    // Not connected, or an empty filter: nothing runs and m_filtered is left as it was. So a
    // filter text cleared through SetFilter while filtered ends up unfiltered.
    if (!IsConnected() || m_filter.isEmpty())
        return;
    m_filtered = true;
    // The two spaces after WHERE are part of the text the test expects.
    SetSQL(u"SELECT * FROM " + m_tableName + u" WHERE  " + m_filter);
    Execute();
}

void TSeekMWQuery::ClearLastErrors()
{
    TLastError::Instance().Clear();
}

bool TSeekMWQuery::HasLastErrors()
{
    return TLastError::Instance().HasAny();
}

void TSeekMWQuery::LogLastError(const QString& where, const QString& error) const
{
    // Empty errors are not logged; each entry carries the mandant and table.
    if (!error.isEmpty())
        TLastError::Instance().AddEntry(where, m_mandant, m_tableName, error);
}

} // namespace qn
