/*
 * Answers the SQL service's functions on the folder that the item's element 9 maps to. Paged
 * requests go to the shared TPageQuerys. All other functions run on the service's own connection,
 * table and query. ProcessRequest resets the answer, runs the function and packs the item's parts
 * into ResultStream on the error path too. Saves read rows from the item into a table, and loads
 * write a query's rows back into the item.
 */
#include "datagate/services/queryservice.h"

#include "datagate/engine/adsdatabaseerror.h"
#include "datagate/services/pagequerys.h"
#include "datagate/services/serviceitemtext.h"
#include "datagate/services/transferhelper.h"
#include "foundation/text/numbertext.h"
#include "foundation/files/stringlist.h"
#include "wire/internalmessage.h"
#include "wire/servicestream.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace qn {

TQueryService::TQueryService(const TServiceEnvironment& environment, TPageQuerys& pageQuerys)
    : TADSCustomService(environment), m_pageQuerys(pageQuerys)
{
}

void TQueryService::OpenTable(const QString& name)
{
    // The table stays open across requests as long as the same name is asked for again.
    if (m_table.Active() && m_table.TableName() == name)
        return;
    m_table.Close();
    m_table.SetConnection(&m_connection);
    m_table.SetTableName(name);
    m_table.Open();
}

void TQueryService::SaveMessage(TServiceStream& item, QList<TVariant>& result)
{
    OpenTable(ItemElement(item, 0));
    // The status is the number of rows read from the item into the table.
    const int inserted = TTransferHelper(item, m_table, m_environment.retry).ReadRecords();
    result[kResultStatus] = TVariant(qint32(inserted));
    if (item.Values().Values(u"FLUSH"_s) == u"1"_s)
        m_table.FlushFileBuffers();
}

void TQueryService::DeleteMessage(TServiceStream& item, QList<TVariant>& result)
{
    OpenTable(ItemElement(item, 0));
    TStringList ids;
    // The ids arrive as a comma list, for example "4,7,9".
    ids.SetCommaText(item.Values().Values(u"DeleteAutoIncList"_s));
    TStringList answer;
    int deleted = 0;
    int refused = 0;
    // The list is written back also when a delete ends in an error.
    struct TWriteBack {
        TServiceStream& item;
        TStringList& answer;
        // The answer lists each deleted or refused id, for example "4=1,9=0"; ids that are not
        // found are left out.
        ~TWriteBack() { item.Values().SetValue(u"DeleteAutoIncList"_s, answer.CommaText()); }
    } writeBack{item, answer};
    for (qsizetype i = 0; i < ids.Count(); ++i) {
        const QString id = ids[i];
        // The id is a value to look for, never part of a statement.
        if (!m_table.Locate(u"ID"_s, id))
            continue;
        try {
            m_table.Delete();
            answer.Add(id + u"=1"_s);
            ++deleted;
        } catch (const EADSDatabaseError&) {
            answer.Add(id + u"=0"_s);
            ++refused;
        }
    }
    // The singular is used for exactly one row; 0 and 2 both give "... Datensätze gelöscht".
    result[kResultStatus] = deleted == 1 ? u"1 Datensatz gelöscht"_s
                                         : QString::number(deleted) + u" Datensätze gelöscht"_s;
    if (refused > 0)
        result[kResultError] = QString(QString::number(refused) + u"* Löschen verweigert ["_s + m_table.TableName() + u']');
}

void TQueryService::LoadMessage(TServiceStream& item, QList<TVariant>& result)
{
    // The load limit is in KB; a missing value or one that is not a number gives 0.
    const int limitKb = StrToIntDef(item.Values().Values(u"MaxRequestKbSize"_s), 0);
    m_query.Close();
    m_query.SetSQL(ItemElement(item, 0));
    m_query.Open();
    result[kResultStatus] = TTransferHelper(item, m_query, m_environment.retry).WriteRecords(limitKb);
}

void TQueryService::ExecuteSQLFunction(const QString& functionName, TServiceStream& item, const TMapFolder& mapFolder,
                                       QList<TVariant>& result)
{
    const QString folder = mapFolder(ItemElement(item, 9));
    const TStringList& values = item.Values();
    // An End flag alone is also routed to the cursors, even with an empty key.
    if (!values.Values(u"PageModeUID"_s).isEmpty() || values.Values(u"PageModeEnd"_s) == u"1"_s) {
        m_pageQuerys.Dispatch(item, folder, result);
        return;
    }
    // A source of another program that the client only reads ("ReadOnlySource"): the
    // office program's mandant folders. Its database is not held between requests, so each
    // read sees it as it is then and no lock of ours holds its writer back.
    const bool readOnlySource = values.Values(u"ReadOnlySource"_s) == u"1"_s;
    ConnectTo(folder, readOnlySource);
    // The guard disconnects on every way out, exceptions included, but only for a read-only
    // source.
    const auto release = qScopeGuard([&] {
        if (readOnlySource)
            Disconnect();
    });
    // An unknown function name leaves both status and error empty.
    if (functionName == u"SAVEMESSAGE"_s) {
        SaveMessage(item, result);
    } else if (functionName == u"DELETEMESSAGE"_s) {
        DeleteMessage(item, result);
    } else if (functionName == u"LOADMESSAGE"_s) {
        LoadMessage(item, result);
    } else if (functionName == u"DEFAULTSQL"_s) {
        m_query.Close();
        m_query.SetSQL(ItemElement(item, 0));
        // The status is the count that ExecSQL returns.
        result[kResultStatus] = TVariant(qint32(m_query.ExecSQL()));
    } else if (functionName == u"DROPTABLE"_s) {
        m_query.Close();
        // The open table is closed first, so that the statement does not meet that table held open
        // by this service.
        m_table.Close();
        m_query.SetSQL(ItemElement(item, 0));
        result[kResultStatus] = TVariant(qint32(m_query.ExecSQL()));
    }
}

void TQueryService::ProcessRequest(const QString& functionName, TServiceStream item, const TMapFolder& mapFolder,
                                   QList<TVariant>& result)
{
    // One instance serves many requests, so the result and the stream are reset for each one.
    result = NewResultArray();
    ResultStream.clear();
    try {
        ExecuteSQLFunction(functionName, item, mapFolder, result);
    } catch (const std::exception& error) {
        result[kResultError] = QString(functionName + ItemErrorDetails(m_environment.CleanError(error), item));
        // The item is cleared, so the packed answer holds only empty parts next to the error.
        item.Clear();
    }
    // This runs on both paths, so the client always gets a stream back.
    item.PackParts(TIdentity{});
    item.WritePartsToStream(ResultStream);
}

} // namespace qn
