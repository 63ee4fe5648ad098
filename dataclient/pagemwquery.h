#pragma once

#include "foundation/timers/clock.h"
#include "dataclient/customresolverquery.h"
#include "dataset/pageddataprovider.h"
#include "foundation/files/stringlist.h"
#include "dataclient/pagereadahead.h"

#include <functional>
#include <memory>

class QTimer;

namespace qn {

// A query whose result datagate keeps open as a page set and sends one page at a time. The
// first page brings the total row count; the other rows are empty slots until the cursor
// reaches them, and rows far from the cursor are freed again. While a page set is in use a
// keep-alive goes out every 300 s after the last request; a new SQL text, mandant or table
// view filter ends the page set.
//
// Page requests carry "PageModeUID", "PageModeSize", "PageNumber", "TableView",
// "IndexName", "TableViewFilter" and "PageGotoID"; replies "PageNumber", "PageCount",
// "PageModeSize", "PageModePosition", "TotalRowsAffected", "PageGotoError",
// "PageGotoPageNum" and "PageGotoOffset".
//
// Reading forward: when the cursor moves on to a page from the one before it, the requests
// for the next pages (two) go out as soon as that page is answered and their answers are kept
// until the cursor gets there. One is taken only for the very request the cursor would send
// then (same page set, page, SQL, filter, no goto) and only while fresh and from the same
// datagate; anything else drops them all unseen. A read-ahead that got no answer is asked
// again when its page is needed. A table view's page read ahead is used only while its table
// has not changed since: its stamp goes back to datagate, which answers the page anew
// otherwise.
//
// A table view's pages are read from the table as it is when each is asked for; each reply
// stamps that state ("PageModeStamp"). A page of another state than the rows held makes them
// stale: they are dropped, to be loaded again when reached, and the row count follows the
// reply's total.
class TPageMWQuery : public TCustomResolverQuery {
public:
    static constexpr qint64 kKeepAliveMs = 300000;
    static constexpr int kKeepAliveCheckMs = 1000;
    // An answer read ahead longer ago is asked for again when its page is needed.
    static constexpr qint64 kReadAheadFreshMs = 10000;

    explicit TPageMWQuery(TIO* io, const IClock& clock = SystemClock());
    ~TPageMWQuery() override;

    // The page set's id (32 lower-case hex digits), empty when there is none.
    QString PageModeUID() const { return m_uid; }
    void SetPageModeUID(const QString& uid) { m_uid = uid; }
    // Page the whole table (named by TableName) in the order of this index.
    bool PageTableView = false;
    QString PageTableViewIndexName;
    // The ID value of the row that the next request makes current (sent once; 0: none).
    qint32 PageGotoID = 0;

    int PageSize() const { return m_pageSize; }
    // Below 1: 10.
    void SetPageSize(int size);
    // Values of the last reply.
    int PageNumber() const { return m_replyPage; }
    int PageCount() const { return m_pageCount; }
    int PagePosition() const { return m_pagePosition; }
    int TotalRows() const { return m_totalRows; }
    // The goto id the server did not find (0: none).
    qint32 GotoError() const { return m_gotoError; }
    QString QueryKey() const { return m_queryKey; }

    // Asks for page n (from 1) and merges it at its place.
    void GotoPage(int page);
    // Ends the page set (posting the end request when send is true); nothing while not
    // connected.
    void ReleasePageSet(bool send);
    void KeepPageSetAlive();
    // The timer's check: a keep-alive when kKeepAliveMs have passed since the last request.
    void CheckKeepAlive();
    // Waits up to waitMs until every page asked for ahead is answered; false when one is not.
    bool WaitForReadAhead(int waitMs) { return m_readAhead.WaitForAnswers(waitMs); }

    void SetTableViewFilter(const QString& filter) override;
    void SetDefinitions(const QList<TMWQueryDef>& defs, const QString& options, const QString& tableName,
                        const QString& mandant) override;
    void MergeDefinitions(const TSeekMWQuery& source) override;
    void ClearResolveItems() override;

    TPagedDataProvider& PagedProvider() { return static_cast<TPagedDataProvider&>(Provider()); }

    // Rows of a state of the table that has passed are about to be dropped (a list over them
    // keeps its place now), and later the data set shows the table as it is.
    std::function<void()> OnRowsStale;
    std::function<void()> OnRowsResynced;

protected:
    std::unique_ptr<TCustomDataProvider> CreateProvider() override;
    void AddRequestParams(TServiceStream& item) override;
    void ReadReply(QIODevice* data, const TServiceStream& reply) override;
    bool Exchange(TLoader& loader, int timeoutMs, TQueryResult& result) override;
    void PinCurrentRecord(bool pinned) override;
    void UnpinResolvedRows() override;
    void InternalClose() override;

private:
    void LoadPages(int index);
    // Once page is answered: the requests for the pages after it (TPageReadAhead::kDepth),
    // when they are empty and the cursor came from the page before.
    void ReadAhead(int page);
    void PostReadAhead(int page);
    void WritePageValues(TServiceStream& item, int page, qint32 gotoId);
    // The answer read ahead when it is the one for this request (true) or timed out (false);
    // nothing when the request must go out now.
    std::optional<bool> TakeReadAhead(TLoader& loader, int timeoutMs, TQueryResult& result);
    // The answer read ahead for page when datagate confirms that its table is unchanged, else
    // datagate's new answer in its place; false when none came.
    bool ConfirmReadAhead(int page, int timeoutMs, TQueryResult& result);
    // A reply of another state of the table than the rows held: they are dropped and the
    // row count follows; the data set shows it once the load is over.
    void FollowStamp(const TStringList& reply);
    void PostPageSetRequest(const QString& uid, const QString& flagName, bool noAnswer);
    void StopKeepAlive();

    const IClock& m_clock;
    QString m_uid;
    QString m_queryKey;
    int m_pageSize = 10;
    int m_requestPage = 0; // the page the next request asks for (0 and 1: a new query)
    int m_replyPage = 0;
    int m_pageCount = 0;
    int m_pagePosition = 0;
    int m_totalRows = 0;
    qint32 m_gotoError = 0;
    qint64 m_lastRequestTick = 0;
    std::unique_ptr<QTimer> m_keepAlive;
    TPageReadAhead m_readAhead;
    int m_readAheadPage = 0; // while a read-ahead is built: its page
    int m_readAheadFrom = 0; // while the cursor's page loads after the one before: its number
    QString m_confirmStamp; // while a read-ahead's confirmation is built: its stamp
    QString m_rowsStamp; // of the table's state the rows held were read at (empty: one state)
    std::unique_ptr<QTimer> m_resync; // shows dropped rows once the page load is over
};

} // namespace qn
