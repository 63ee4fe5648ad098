/*
 * Keeps server-side cursors open for clients between page requests. TPageQuerys files them under
 * the client's PageModeUID. It creates a query cursor or a table view on the first request for a
 * key and routes each later request to that cursor. TCustomPageQuery::Call opens the data set
 * once, on a connection taken from the pool, and then writes one page per call through
 * TTransferHelper. For a view whose stamp the client already holds, it only confirms that nothing
 * changed. A timer drops idle cursors one per tick, and one mutex keeps dispatch and expiry from
 * running at the same time.
 */
#include "datagate/services/pagequerys.h"

#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsquery.h"
#include "datagate/engine/adstable.h"
#include "datagate/services/serviceenvironment.h"
#include "datagate/services/serviceitemtext.h"
#include "datagate/services/transferhelper.h"
#include "foundation/timers/clock.h"
#include "foundation/text/numbertext.h"
#include "wire/internalmessage.h"
#include "wire/servicestream.h"

#include <QRandomGenerator>

#include <atomic>
#include <optional>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

class TPageQuery : public TCustomPageQuery {
public:
    // The cursor's connection is its own: the first page is answered once the rows are
    // counted, while they are read.
    TPageQuery(const TServiceEnvironment& environment, TConnectionPool& pool)
        : TCustomPageQuery(environment, pool)
    {
        m_query.SetReadInBackground(true);
    }

protected:
    TAdsDataSet& DataSet() override { return m_query; }
    void SetSource(const QString& source) override { m_query.SetSQL(source); }
    void SetIndex(const QString&) override {} // results keep the order of their SQL

private:
    TAdsQuery m_query;
};

class TPageTable : public TCustomPageQuery {
public:
    TPageTable(const TServiceEnvironment& environment, TConnectionPool& pool, QString filter)
        : TCustomPageQuery(environment, pool), m_filter(std::move(filter))
    {
    }

protected:
    TAdsDataSet& DataSet() override { return m_table; }
    // True makes Call read each page inside one TAdsReadScope and gives the view a stamp.
    bool ReadsOnly() const override { return true; }
    void SetSource(const QString& source) override
    {
        m_environment.Log(u"TPageTable.DoCall:"_s + source + u' ' + m_filter);
        m_table.SetTableName(source);
        // The filter is set before the table opens, so that its rows are read only once.
        if (!m_filter.isEmpty()) {
            // The page status must report the filtered count: the view test expects 5 of 9 rows
            // for MSGTYPE=2.
            m_table.SetFilterRespectsCount(true);
            m_table.SetFilter(m_filter);
            m_table.SetFiltered(true);
        }
    }
    void SetIndex(const QString& name) override
    {
        // Call sets the index on every request, so the index is changed only when a different name
        // arrives.
        if (name != m_table.IndexName())
            m_table.SetIndexName(name);
    }
    // BeforeOpen runs before the read scope is opened.
    void BeforeOpen() override { m_table.PrepareRowCount(); }
    bool RereadWhenChanged() override { return m_table.FollowChanges(); }

private:
    TAdsTable m_table;
    QString m_filter;
};

// Unique in the process; a datagate started anew does not count on from where one before it
// was, so a client's stamp of an earlier datagate is not taken for one of now.
qint64 NextStamp()
{
    // The seed is a random number below 2^30 shifted left by 16 bits, for example 5 becomes
    // 327680, and each call adds one. The atomic keeps stamps distinct when several threads draw
    // them at once.
    static std::atomic<qint64> last {qint64(QRandomGenerator::global()->bounded(1 << 30)) << 16};
    return ++last;
}

} // namespace

TCustomPageQuery::TCustomPageQuery(const TServiceEnvironment& environment, TConnectionPool& pool)
    : m_environment(environment), m_pool(pool)
{
}

// The data set of the derived cursor has ended its statements by now.
TCustomPageQuery::~TCustomPageQuery()
{
    // The moved-out connection goes back to the pool owned by TPageQuerys, which is declared
    // before the cursors and so still exists here.
    m_pool.Give(std::move(m_connection));
}

void TCustomPageQuery::Call(TServiceStream& item, const QString& folder, QList<TVariant>& result)
{
    // ExpireOne measures idle time from this tick, so every paged call keeps the cursor alive.
    LastUse = m_environment.Clock().TickCount();
    result = NewResultArray();
    try {
        const TStringList& values = item.Values();
        Key = values.Values(u"PageModeUID"_s);
        // A page below 1 or a page that is not a number both become 1, for example "-4" gives
        // max(1, -4) = 1.
        PageNumber = qMax(1, StrToIntDef(values.Values(u"PageNumber"_s), 1));
        // A missing size, "x" or "0" all page by 10.
        PageSize = StrToIntDef(values.Values(u"PageModeSize"_s), 10);
        if (PageSize < 1)
            PageSize = 10;
        // Only the first call, or a later call after a failed open, sets the source and index;
        // later requests keep the source of the first call even when they send different SQL.
        if (!m_opened) {
            if (!m_connection)
                m_connection = m_pool.Take(folder);
            m_connection->SetConnectPath(folder);
            m_connection->Connect();
            // Position and Total are cleared so that a reopened cursor starts from its first row.
            Total = Position = 0;
            DataSet().Close();
            DataSet().SetConnection(m_connection.get());
            SetSource(ItemElement(item, 0));
            SetIndex(values.Values(u"IndexName"_s));
            BeforeOpen();
        }
        // The page's statements share one read of the database.
        std::optional<TAdsReadScope> snapshot;
        // The scope lasts until the end of the try block, so the open and the page write see the
        // same state of the database.
        if (ReadsOnly())
            snapshot.emplace(*m_connection);
        if (!m_opened) {
            DataSet().Open();
            AfterOpen();
            m_opened = true;
            // A view reads each page in a read of its own: its pages carry the state's stamp.
            if (ReadsOnly())
                Stamp = NextStamp();
        } else if (RereadWhenChanged()) {
            // The page is read from the changed table, from the row the cursor stands on.
            Position = DataSet().RecNo();
            Total = DataSet().RecordCount();
            Stamp = NextStamp();
        }
        // Set again after the open so that a later request can switch the view's index.
        SetIndex(values.Values(u"IndexName"_s));
        const qint64 gotoId = StrToInt64Def(values.Values(u"PageGotoID"_s), 0);
        const QString known = values.Values(u"PageModeStamp"_s);
        // The page is confirmed without rows only when the stamp is set, no goto is asked and the
        // client's PageModeStamp matches it. For example, client "327681" with Stamp 327681 gives
        // "PageModeUnchanged".
        if (Stamp != 0 && gotoId == 0 && known == QString::number(Stamp))
            result[kResultStatus] = ConfirmUnchanged(item);
        else
            result[kResultStatus] = TTransferHelper(item, DataSet(), m_environment.retry)
                                        .WritePage(PageSize, gotoId, Position, Total, Key, PageNumber);
        // The stamp goes back in the item so that the client can send it with its next request.
        if (Stamp != 0)
            item.Values().SetValue(u"PageModeStamp"_s, QString::number(Stamp));
        m_environment.Log(u"Result[Arg_Back] :"_s + result[kResultStatus].ToString());
    } catch (const std::exception& error) {
        const QString text = u"TCustomPageQuery.Call:"_s + ItemErrorDetails(m_environment.CleanError(error), item);
        result[kResultError] = text;
        // The item is cleared, so the answer carries no values and no rows; the cursor stays in
        // the list until it is ended or expires.
        item.Clear();
        m_environment.Log(u"Error,TCustomPageQuery.Call:"_s + text);
    }
}

QString TCustomPageQuery::ConfirmUnchanged(TServiceStream& item)
{
    TStringList& values = item.Values();
    values.SetValue(u"PageModeUnchanged"_s, u"1"_s);
    values.SetValue(u"PageModeUID"_s, Key);
    values.SetValue(u"TotalRowsAffected"_s, QString::number(Total));
    // The status has the same form as that of a written page, for example "25 Datensätze".
    return QString::number(Total) + u" Datensätze"_s;
}

TPageQuerys::TPageQuerys(const TServiceEnvironment& environment) : m_environment(environment)
{
    m_timer.setInterval(kExpiryIntervalMs);
    // The timer is also the context object, so the connection ends together with the timer.
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { ExpireOne(); });
    m_timer.start();
}

TPageQuerys::~TPageQuerys()
{
    // The timer stops first so that no expiry runs while the cursors are destroyed under the lock.
    m_timer.stop();
    std::lock_guard<std::mutex> lock(m_lock);
    m_cursors.clear();
}

int TPageQuerys::Count()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return int(m_cursors.size());
}

void TPageQuerys::Dispatch(TServiceStream& item, const QString& folder, QList<TVariant>& result)
{
    // The result is reset before the search, so a keep-alive answers with an empty status and
    // error.
    result = NewResultArray();
    std::lock_guard<std::mutex> lock(m_lock);
    const TStringList& values = item.Values();
    const QString key = values.Values(u"PageModeUID"_s);
    // Keys are compared one by one, and the first cursor with an equal key handles the request.
    for (auto cursor = m_cursors.begin(); cursor != m_cursors.end(); ++cursor) {
        if ((*cursor)->Key != key)
            continue;
        // Erasing destroys the cursor, and its destructor gives the connection back; a refresh
        // only renews LastUse and leaves the item as it came.
        if (values.Values(u"PageModeEnd"_s) == u"1"_s) {
            m_cursors.erase(cursor);
            result[kResultStatus] = u"Beendet"_s;
        } else if (values.Values(u"PageModeRefresh"_s) == u"1"_s) {
            (*cursor)->LastUse = m_environment.Clock().TickCount();
        } else {
            (*cursor)->Call(item, folder, result);
        }
        return;
    }
    // No cursor has this key: a new one is made even for an End or a Refresh request, and it
    // answers its first page.
    std::unique_ptr<TCustomPageQuery> cursor;
    if (values.Values(u"TableView"_s) == u"1"_s)
        cursor = std::make_unique<TPageTable>(m_environment, m_pool, values.Values(u"TableViewFilter"_s));
    else
        cursor = std::make_unique<TPageQuery>(m_environment, m_pool);
    cursor->Key = key;
    m_cursors.push_back(std::move(cursor));
    // The cursor is stored before its first call, so it stays listed even when that call fails.
    m_cursors.back()->Call(item, folder, result);
}

void TPageQuerys::ExpireOne()
{
    std::lock_guard<std::mutex> lock(m_lock);
    const qint64 now = m_environment.Clock().TickCount();
    for (auto cursor = m_cursors.begin(); cursor != m_cursors.end(); ++cursor) {
        // Integer minutes: 10 min 59.999 s idle gives 10, which is not more than 10; 11 min gives
        // 11 and expires. At most one cursor goes per tick.
        if ((now - (*cursor)->LastUse) / 60000 > kIdleMinutes) {
            m_cursors.erase(cursor);
            return;
        }
    }
}

} // namespace qn
