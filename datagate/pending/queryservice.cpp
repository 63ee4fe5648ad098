/*
 * Page requests, marked by a PageModeUID or PageModeEnd=1, go to the shared paged cursors without
 * connecting. Other calls connect to the folder from element 9 and save, delete or load rows, or
 * run SQL. Element 0 holds either the table name or the SQL text. The folder is mapped before the
 * branch, so a missing mapping fails page requests too. Errors become one error text with the
 * function name, the cleaned message, the SQL and the header, each on one line.
 */
#include "datagate/queryservice.h"

#include "datagate/adsdatabaseerror.h"
#include "datagate/pagequerys.h"
#include "datagate/serviceenvironment.h"
#include "datagate/transferhelper.h"
#include "foundation/numbertext.h"
#include "foundation/stringlist.h"
#include "transport/internalmessage.h"
#include "transport/servicestream.h"

using namespace Qt::StringLiterals;

namespace qn {
namespace {

QString Element(const TServiceStream& item, int index)
{
    const QList<TVariant>& values = item.Message().Values;
    return index < values.size() && !values.at(index).IsArray() ? values.at(index).ToString() : QString();
}

// Only CRLF pairs are joined; a lone LF stays in the text.
QString OneLine(QString text)
{
    return text.replace(u"\r\n"_s, u" "_s);
}

} // namespace

TQueryService::TQueryService(const TServiceEnvironment& environment, TPageQuerys& pageQuerys)
    : TADSCustomService(environment), m_pageQuerys(pageQuerys)
{
}

void TQueryService::OpenTable(const QString& name)
{
    if (m_table.Active() && m_table.TableName() == name)
        return;
    m_table.Close();
    m_table.SetConnection(&m_connection);
    m_table.SetTableName(name);
    m_table.Open();
}

// The status is the number of inserted rows; edited rows are not counted.
void TQueryService::SaveMessage(TServiceStream& item, QList<TVariant>& result)
{
    OpenTable(Element(item, 0));
    const int inserted = TTransferHelper(item, m_table, m_environment.retry).ReadRecords();
    result[kResultStatus] = TVariant(qint32(inserted));
    if (item.Values().Values(u"FLUSH"_s) == u"1"_s)
        m_table.FlushFileBuffers();
}

// IDs that are not found get no answer entry; deleted ones answer "id=1", refused ones "id=0".
// E.g. ids 5,6,7 with 6 missing and 7 refused answer 5=1 and 7=0.
void TQueryService::DeleteMessage(TServiceStream& item, QList<TVariant>& result)
{
    OpenTable(Element(item, 0));
    TStringList ids;
    ids.SetCommaText(item.Values().Values(u"DeleteAutoIncList"_s));
    TStringList answer;
    int deleted = 0;
    int refused = 0;
    // The answer list is written back also when a delete ends in an error.
    struct TWriteBack {
        TServiceStream& item;
        TStringList& answer;
        ~TWriteBack() { item.Values().SetValue(u"DeleteAutoIncList"_s, answer.CommaText()); }
    } writeBack{item, answer};
    for (qsizetype i = 0; i < ids.Count(); ++i) {
        const QString id = ids[i];
        // Only engine errors count as a refusal; any other exception ends the loop and the call.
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
    result[kResultStatus] = deleted == 1 ? u"1 Datensatz gelöscht"_s
                                         : QString::number(deleted) + u" Datensätze gelöscht"_s;
    if (refused > 0)
        result[kResultError] = QString::number(refused) + u"* Löschen verweigert [" + m_table.TableName() + u']';
}

void TQueryService::ProcessRequest(const QString& functionName, const QByteArray& itemStream,
                                   const QList<TVariant>&, QList<TVariant>& result)
{
    result = NewResultArray();
    ResultStream.clear();
    TServiceStream item;
    try {
        ReadServiceItem(itemStream, item);
        const QString folder = m_environment.MapPath(Element(item, 9));
        if (!item.Values().Values(u"PageModeUID"_s).isEmpty() || item.Values().Values(u"PageModeEnd"_s) == u"1"_s) {
            m_pageQuerys.Dispatch(item, result);
        } else {
            ConnectTo(folder);
            if (functionName == u"SAVEMESSAGE"_s) {
                SaveMessage(item, result);
            } else if (functionName == u"DELETEMESSAGE"_s) {
                DeleteMessage(item, result);
            } else if (functionName == u"LOADMESSAGE"_s) {
                // A missing or unparsable size gives 0, which WriteRecords takes as no limit.
                const int limit = StrToIntDef(item.Values().Values(u"MaxRequestKbSize"_s), 0);
                m_query.Close();
                m_query.SetSQL(Element(item, 0));
                m_query.Open();
                result[kResultStatus] = TTransferHelper(item, m_query, m_environment.retry).WriteRecords(limit);
            } else if (functionName == u"DEFAULTSQL"_s) {
                m_query.Close();
                m_query.SetSQL(Element(item, 0));
                result[kResultStatus] = TVariant(qint32(m_query.ExecSQL()));
            } else if (functionName == u"DROPTABLE"_s) {
                // The open table is closed too, so m_table does not hold the table the statement
                // may drop.
                m_query.Close();
                m_table.Close();
                m_query.SetSQL(Element(item, 0));
                result[kResultStatus] = TVariant(qint32(m_query.ExecSQL()));
            }
        }
    } catch (const std::exception& error) {
        // E.g. "DEFAULTSQL[Error: …] [SQL:…] [Header:…]", with line breaks in the SQL and header
        // turned into spaces.
        result[kResultError] = functionName + u'[' + m_environment.CleanError(error) + u"] [SQL:"_s
            + OneLine(Element(item, 0)) + u"] [Header:"_s + OneLine(item.Values().Text()) + u']';
        item.Clear();
    }
    item.PackParts(TIdentity{});
    item.WritePartsToStream(ResultStream);
}

} // namespace qn
