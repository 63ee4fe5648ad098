/*
 * Runs a query as a datagate page set and fetches one page per request. AddRequestParams writes
 * the page values into every outgoing request. ReadReply either takes a new query's first page
 * together with empty slots for the rest, or merges a later page into the provider at that page's
 * range. When the cursor reaches an empty slot, the provider calls LoadPages, which goes through
 * GotoPage and ExecuteSQL into Exchange. Exchange can serve an answer that m_readAhead already
 * holds and then posts the following pages. While a read-ahead or its confirmation is being built,
 * m_readAheadPage and m_confirmStamp tell AddRequestParams to leave the query's own state
 * untouched.
 */
#include "dataclient/pagemwquery.h"

#include "foundation/text/guidtext.h"
#include "dataclient/io.h"
#include "wire/md5hex.h"
#include "dataclient/mwloader.h"
#include "dataclient/pagereply.h"

#include <QTimer>

namespace qn {

TPageMWQuery::TPageMWQuery(TIO* io, const IClock& clock) : TCustomResolverQuery(io), m_clock(clock)
{
}

TPageMWQuery::~TPageMWQuery()
{
    // ReleasePageSet returns early when the query is unconnected or has no uid, so the keep-alive
    // timer is stopped here as well.
    ReleasePageSet(true);
    StopKeepAlive();
}

std::unique_ptr<TCustomDataProvider> TPageMWQuery::CreateProvider()
{
    auto provider = std::make_unique<TPagedDataProvider>(*this, m_clock);
    // The provider calls this with the row index of a slot it has no row for; LoadPages turns that
    // index into a page.
    provider->OnLoadPages = [this](int index) { LoadPages(index); };
    return provider;
}

void TPageMWQuery::SetPageSize(int size)
{
    // Answers read ahead were asked for at the old page size, so they are dropped.
    m_readAhead.Drop();
    // A size of 0 or -5 becomes 10. Resetting the request page to 0 makes the next request a new
    // query.
    m_pageSize = size < 1 ? 10 : size;
    m_requestPage = 0;
    m_pageCount = 0;
}

void TPageMWQuery::GotoPage(int page)
{
    m_requestPage = page;
    // AddRequestParams reads m_requestPage while the request is built, and then resets it to 0.
    ExecuteSQL(RequestTimeoutMs);
}

void TPageMWQuery::WritePageValues(TServiceStream& item, int page, qint32 gotoId)
{
    TStringList& request = item.Values();
    request.SetValue(QStringLiteral("PageModeUID"), m_uid);
    request.SetValue(QStringLiteral("PageModeSize"), QString::number(m_pageSize));
    request.SetValue(QStringLiteral("PageNumber"), QString::number(page));
    request.SetValue(QStringLiteral("TableView"), PageTableView ? QStringLiteral("1") : QStringLiteral("0"));
    request.SetValue(QStringLiteral("IndexName"), PageTableViewIndexName);
    request.SetValue(QStringLiteral("TableViewFilter"), TableViewFilter());
    request.SetValue(QStringLiteral("PageGotoID"), QString::number(gotoId));
    // AddRequestParams computes the query key before this call, so the key uses the first value as
    // it was before the table name replaces it.
    if (PageTableView)
        item.Message().Values[0] = TableName();
}

void TPageMWQuery::AddRequestParams(TServiceStream& item)
{
    // Every request, read-aheads and confirmations included, postpones the next keep-alive by a
    // full kKeepAliveMs.
    m_lastRequestTick = m_clock.TickCount();
    if (m_readAheadPage != 0) {
        // A read-ahead, or the confirmation of one, changes nothing of the query's own state.
        WritePageValues(item, m_readAheadPage, 0);
        // This is set only while ConfirmReadAhead builds its request. It sends back the stamp of
        // the table state the read-ahead was answered at.
        if (!m_confirmStamp.isEmpty())
            item.Values().SetValue(QStringLiteral("PageModeStamp"), m_confirmStamp);
        return;
    }
    const bool pageLoad = PagedProvider().IsPagedLoad();
    // A request page of 0 or 1 outside a paged load starts the query afresh, so rerunning the same
    // query does not double its rows.
    if (m_requestPage <= 1 && !pageLoad) {
        // No rows are held now: the next reply's state is theirs.
        ClearData();
        m_rowsStamp.clear();
    }
    QList<TVariant>& values = item.Message().Values;
    // The key is the MD5 hex of message values 0 and 9. Rerunning the same text gives the same key
    // and keeps the uid. If either value changes while a set is open, that set is ended and the
    // request restarts at page 1.
    const QString key = MD5Hex(values[0].ToString() + values[9].ToString());
    if (key != m_queryKey && !m_uid.isEmpty()) {
        ReleasePageSet(true);
        m_uid.clear();
        m_requestPage = 1;
    }
    if (m_uid.isEmpty())
        m_uid = NewGUIDHex();
    m_queryKey = key;
    WritePageValues(item, m_requestPage, PageGotoID);
    // The goto id goes out once, and the request page drops back to 0, so a later plain Execute is
    // a new query again.
    PageGotoID = 0;
    m_requestPage = 0;
    m_pageCount = 0;
    m_gotoError = 0;
    // The timer is created once, on the first request, and fires every second. CheckKeepAlive
    // decides whether enough idle time has passed. The timer belongs to this object, so it is
    // destroyed before the captured this pointer.
    if (m_keepAlive == nullptr) {
        m_keepAlive = std::make_unique<QTimer>();
        m_keepAlive->setInterval(kKeepAliveCheckMs);
        QObject::connect(m_keepAlive.get(), &QTimer::timeout, [this] { CheckKeepAlive(); });
        m_keepAlive->start();
    }
}

void TPageMWQuery::ReadReply(QIODevice* data, const TServiceStream& reply)
{
    // If reading the reply values throws, none of the fields below has been changed.
    const TPageReply values = TPageReply::Read(reply.Values());
    m_replyPage = values.page;
    m_pageCount = values.pageCount;
    m_pageSize = values.pageSize;
    m_pagePosition = values.position;
    m_totalRows = values.totalRows;

    TPagedDataProvider& provider = PagedProvider();
    const bool pageLoad = provider.IsPagedLoad();
    // A reply page of 0 counts as page 1.
    const int page = std::max(m_replyPage, 1);
    if (!pageLoad && page == 1) {
        // A new query: its first page straight in, empty slots for the rest.
        m_rowsStamp = reply.Values().Values(QStringLiteral("PageModeStamp"));
        // Only the rows this load appended are checked against the reply. With a total of 1234 and
        // 500 rows loaded, the record count becomes 1234, which leaves 734 empty slots.
        const int rowsBefore = provider.GetRecordCount();
        LoadFromStream(data);
        values.CheckRowsReceived(provider.GetRecordCount() - rowsBefore);
        provider.SetRecordCount(std::max(m_totalRows, provider.GetRecordCount()));
        First();
    } else {
        // Every other page lands at its own place, also the first reply of a goto.
        if (!pageLoad && provider.GetRecordCount() == 0)
            provider.SetRecordCount(m_totalRows);
        FollowStamp(reply.Values());
        // While the paged-load flag is set, LoadFromStream puts the rows into the page's range.
        // The flag is restored on the throw path as well, so the provider is never left in paged
        // mode.
        provider.SetPageRange(page, m_pageSize);
        provider.SetPagedLoad(true);
        try {
            LoadFromStream(data);
        } catch (...) {
            provider.SetPagedLoad(pageLoad);
            throw;
        }
        provider.SetPagedLoad(pageLoad);
    }

    m_gotoError = values.gotoError;
    // During a page load the cursor is already where the provider needs it, so it stays there.
    if (pageLoad)
        return;
    if (values.gotoPage != 0)
        SetRecNo(static_cast<int>(values.GotoIndex() + 1));
    else if (page != 1)
        SetRecNo(provider.RangeFirst() + 1);
}

void TPageMWQuery::FollowStamp(const TStringList& reply)
{
    const QString stamp = reply.Values(QStringLiteral("PageModeStamp"));
    // A reply without a stamp, or with the stamp already held, leaves the rows as they are.
    if (stamp.isEmpty() || stamp == m_rowsStamp)
        return;
    const bool rowsStale = !m_rowsStamp.isEmpty();
    m_rowsStamp = stamp;
    // The first stamp seen is only recorded, because no rows of an older state are held yet.
    if (!rowsStale)
        return;
    if (OnRowsStale)
        OnRowsStale();
    TPagedDataProvider& provider = PagedProvider();
    // Once the rows are dropped, their slots load again when the cursor reaches them, and the
    // count follows the reply's total.
    provider.ReleaseRows();
    provider.SetRecordCount(m_totalRows);
    if (m_resync == nullptr) {
        m_resync = std::make_unique<QTimer>();
        m_resync->setSingleShot(true);
        QObject::connect(m_resync.get(), &QTimer::timeout, [this] {
            if (Active() && State() == dsBrowse)
                Resync();
            if (OnRowsResynced)
                OnRowsResynced();
        });
    }
    // The zero-delay single shot runs after control returns to the event loop, once the load is
    // over. Resync runs only while the query is active and browsing.
    m_resync->start(0);
}

void TPageMWQuery::LoadPages(int index)
{
    TPagedDataProvider& provider = PagedProvider();
    ClearLastErrors();
    provider.SetPagedLoad(true);
    SetKeepControls(true);
    // Index 700 with 500 rows per page gives page 2.
    const int page = index / m_pageSize + 1;
    // Only the cursor itself moving on from the page before reads ahead; rows fetched for a
    // view around a cursor elsewhere do not.
    const TRecordBuffer* shown = ActiveRecordBuffer();
    // With 100 rows per page and the cursor at index 99, loading page 2 gives 99/100+2 = 2, so
    // pages are read ahead. A fetch of index 350 with the cursor at index 0 gives 2, not 4, so
    // nothing is read ahead.
    m_readAheadFrom = shown != nullptr && shown->bookmark.index / m_pageSize + 2 == page ? page : 0;
    try {
        GotoPage(page);
    } catch (const Exception&) {
        // The page's error stays in LastError(); its slots wait for the next visit.
    }
    m_readAheadFrom = 0;
    SetKeepControls(false);
    provider.SetPagedLoad(false);
}

void TPageMWQuery::ReadAhead(int page)
{
    TPagedDataProvider& provider = PagedProvider();
    // A row counts as loaded when its index is in range, a record is present and that record is
    // not a placeholder.
    const auto loaded = [&provider](qint64 index) {
        return index >= 0 && index < provider.GetRecordCount() && provider.HasRecordAt(static_cast<int>(index))
            && provider.GetRecordAt(static_cast<int>(index))->Flag != rmPlaceholder;
    };
    // This is the last row of the page before. For page 2 at 100 rows per page it is index 99.
    const qint64 before = qint64(page - 1) * m_pageSize - 1;
    if (m_uid.isEmpty() || PageGotoID != 0 || !loaded(before))
        return;
    // The pages after, in order, up to the first one there already is or past the rows.
    for (int ahead = page + 1; ahead <= page + TPageReadAhead::kDepth; ++ahead) {
        const qint64 first = qint64(ahead - 1) * m_pageSize;
        if (first >= provider.GetRecordCount() || loaded(first))
            return;
        if (!m_readAhead.Asks(ahead))
            PostReadAhead(ahead);
    }
}

void TPageMWQuery::PostReadAhead(int page)
{
    // A loader of its own, so the read-ahead is built apart from the cursor's request.
    // m_readAheadPage is cleared on every path, so no later request is taken for a read-ahead.
    TMWLoader loader(*IO(), LoaderMode);
    m_readAheadPage = page;
    try {
        BuildQueryRequest(loader);
    } catch (...) {
        m_readAheadPage = 0;
        throw;
    }
    m_readAheadPage = 0;
    QString error;
    // When the message cannot be built, nothing is posted and its error text is not used.
    std::optional<IMessageData> request = BuildDataMessage(loader, IO()->NextRequestNumber(), error);
    if (request)
        m_readAhead.Post(*IO(), std::move(*request), page, m_clock.TickCount(), RequestTimeoutMs);
}

bool TPageMWQuery::Exchange(TLoader& loader, int timeoutMs, TQueryResult& result)
{
    const std::optional<bool> taken = TakeReadAhead(loader, timeoutMs, result);
    const bool answered = taken ? *taken : TCustomResolverQuery::Exchange(loader, timeoutMs, result);
    // The next pages are asked for before this one's rows are read, so that all go on at once.
    if (answered && m_readAheadFrom != 0 && result.Info.Error.isEmpty() && result.Answer->GetCount() > 0)
        ReadAhead(m_readAheadFrom);
    return answered;
}

std::optional<bool> TPageMWQuery::TakeReadAhead(TLoader& loader, int timeoutMs, TQueryResult& result)
{
    if (!m_readAhead.Pending())
        return std::nullopt;
    QString error;
    // Request number 0: this message is only compared with the one read ahead and is never sent.
    const std::optional<IMessageData> request = BuildDataMessage(loader, 0, error);
    // The read-ahead must match this request exactly, be fresh by the clock and come from the same
    // datagate process; otherwise all of them are dropped.
    const bool wanted = request && m_readAhead.Matches(*request)
        && m_clock.TickCount() - m_readAhead.SentTick() <= kReadAheadFreshMs
        && m_readAhead.DatagatePid() == IO()->DatagatePid();
    if (!wanted) {
        m_readAhead.Drop();
        return std::nullopt;
    }
    IMessageData reply;
    const int page = m_readAhead.Page();
    switch (m_readAhead.Take(timeoutMs, reply)) {
    case TPageReadAhead::EOutcome::Answered:
        ReadAnswer(reply, result);
        if (result.Info.Error.isEmpty() && result.Answer->GetCount() > 0)
            return ConfirmReadAhead(page, timeoutMs, result);
        break; // a failed answer: the page is asked for again
    case TPageReadAhead::EOutcome::NoAnswerInTime:
        // No answer in time is reported like an unanswered request, and the page is not asked for
        // again within this call.
        result.Answer = std::make_unique<TServiceStreamStorage>();
        result.Info = {};
        return false;
    case TPageReadAhead::EOutcome::Failed:
        break;
    }
    return std::nullopt;
}

bool TPageMWQuery::ConfirmReadAhead(int page, int timeoutMs, TQueryResult& result)
{
    const QString stamp = result.Answer->GetItem(0).Values().Values(QStringLiteral("PageModeStamp"));
    // Without a stamp there is no table state to confirm, so the answer read ahead is used as it
    // is.
    if (stamp.isEmpty())
        return true; // the rows of a query, one state read when it opened
    TMWLoader confirm(*IO(), LoaderMode);
    m_readAheadPage = page;
    // AddRequestParams writes this stamp into the confirmation request. Both values are cleared on
    // every path.
    m_confirmStamp = stamp;
    try {
        BuildQueryRequest(confirm);
    } catch (...) {
        m_readAheadPage = 0;
        m_confirmStamp.clear();
        throw;
    }
    m_readAheadPage = 0;
    m_confirmStamp.clear();
    TQueryResult& answer = confirm.Result();
    const bool answered = TCustomResolverQuery::Exchange(confirm, timeoutMs, answer);
    // Datagate marks an unchanged table with "PageModeUnchanged" = "1". In every other case the
    // confirmation's own result replaces the read-ahead's, and that includes a missing answer.
    const bool unchanged = answered && answer.Info.Error.isEmpty() && answer.Answer->GetCount() > 0
        && answer.Answer->GetItem(0).Values().Values(QStringLiteral("PageModeUnchanged")) == QStringLiteral("1");
    if (!unchanged)
        result = std::move(answer);
    return answered;
}

void TPageMWQuery::PostPageSetRequest(const QString& uid, const QString& flagName, bool noAnswer)
{
    TLoader loader(*IO(), LoaderMode);
    TServiceStream& item = AddServiceItem(loader, QStringLiteral("LOADMESSAGE"));
    item.Message().Values[0] = QString();
    item.Values().SetValue(QStringLiteral("PageModeUID"), uid);
    item.Values().SetValue(flagName, QStringLiteral("1"));
    // The request carries only the uid and one flag set to "1".
    item.PackParts(IO()->Identity());
    if (noAnswer) {
        // Behind read-aheads still on their way, which would open the page set again.
        QString error;
        std::optional<IMessageData> message = BuildDataMessage(loader, IO()->NextRequestNumber(), error);
        // When Drop takes the message, it goes out after the read-aheads still on their way, and
        // it is not posted here.
        if (message && m_readAhead.Drop(std::move(message)))
            return;
    }
    loader.PostRequest(noAnswer);
}

void TPageMWQuery::ReleasePageSet(bool send)
{
    if (!IsConnected() || m_uid.isEmpty())
        return;
    StopKeepAlive();
    // The uid is copied before it is cleared, because it is still needed for the end request.
    const QString uid = m_uid;
    m_uid.clear();
    m_queryKey.clear();
    if (send)
        PostPageSetRequest(uid, QStringLiteral("PageModeEnd"), true);
    // Read-aheads still pending belong to the set that has just ended.
    m_readAhead.Drop();
}

void TPageMWQuery::KeepPageSetAlive()
{
    if (!IsConnected() || m_uid.isEmpty())
        return;
    PostPageSetRequest(m_uid, QStringLiteral("PageModeRefresh"), false);
}

void TPageMWQuery::CheckKeepAlive()
{
    const qint64 now = m_clock.TickCount();
    // With the last request at tick 0, tick 299999 sends nothing and tick 300000 sends a
    // keep-alive. Resetting the tick puts the next keep-alive another 300 s later.
    if (now - m_lastRequestTick < kKeepAliveMs)
        return;
    m_lastRequestTick = now;
    KeepPageSetAlive();
}

void TPageMWQuery::StopKeepAlive()
{
    m_keepAlive.reset();
}

void TPageMWQuery::SetTableViewFilter(const QString& filter)
{
    // An unchanged filter keeps the page set.
    if (filter == TableViewFilter())
        return;
    TCustomResolverQuery::SetTableViewFilter(filter);
    ReleasePageSet(true);
    // The next request starts as a new query on a new page set.
    m_requestPage = 1;
}

void TPageMWQuery::SetDefinitions(const QList<TMWQueryDef>& defs, const QString& options, const QString& tableName,
                                  const QString& mandant)
{
    ReleasePageSet(true);
    TCustomResolverQuery::SetDefinitions(defs, options, tableName, mandant);
}

void TPageMWQuery::MergeDefinitions(const TSeekMWQuery& source)
{
    ReleasePageSet(true);
    TCustomResolverQuery::MergeDefinitions(source);
}

void TPageMWQuery::PinCurrentRecord(bool pinned)
{
    // Only paged rows carry a pin; any other active record is left alone.
    if (auto* row = dynamic_cast<TPagedRecordData*>(Provider().GetActiveRecord().get()))
        row->Pinned = pinned;
}

void TPageMWQuery::UnpinResolvedRows()
{
    TCustomDataProvider& provider = Provider();
    for (int i = 0; i < provider.GetRecordCount(); ++i) {
        if (!provider.HasRecordAt(i))
            continue;
        auto* row = dynamic_cast<TPagedRecordData*>(provider.GetRecordAt(i).get());
        if (row == nullptr || !row->Pinned)
            continue;
        const qint32 id = row->RecordId();
        const auto& items = PendingItems();
        // A row stays pinned while any pending resolve item still has its record id.
        row->Pinned = std::any_of(items.begin(), items.end(), [id](const TResolveItem& item) { return item.recordId == id; });
    }
}

void TPageMWQuery::ClearResolveItems()
{
    // The base class clears the items first, so the unpin check sees only what remains.
    TCustomResolverQuery::ClearResolveItems();
    UnpinResolvedRows();
}

void TPageMWQuery::InternalClose()
{
    TCustomResolverQuery::InternalClose();
    m_readAhead.Drop();
    m_rowsStamp.clear();
    // Deleting the resync timer stops a queued resync from running on a closed query. The counters
    // are reset so the next open is a new query.
    m_resync.reset();
    m_requestPage = 0;
    m_pageCount = 0;
}

} // namespace qn
