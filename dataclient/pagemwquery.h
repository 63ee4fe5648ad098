#pragma once

#include "foundation/timers/clock.h"
#include "dataclient/customresolverquery.h"
#include "dataset/pageddataprovider.h"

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
class TPageMWQuery : public TCustomResolverQuery {
public:
    static constexpr qint64 kKeepAliveMs = 300000;
    static constexpr int kKeepAliveCheckMs = 1000;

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

    void SetTableViewFilter(const QString& filter) override;
    void SetDefinitions(const QList<TMWQueryDef>& defs, const QString& options, const QString& tableName,
                        const QString& mandant) override;
    void MergeDefinitions(const TSeekMWQuery& source) override;
    void ClearResolveItems() override;

    TPagedDataProvider& PagedProvider() { return static_cast<TPagedDataProvider&>(Provider()); }

protected:
    std::unique_ptr<TCustomDataProvider> CreateProvider() override;
    void AddRequestParams(TServiceStream& item) override;
    void ReadReply(QIODevice* data, const TServiceStream& reply) override;
    void PinCurrentRecord(bool pinned) override;
    void UnpinResolvedRows() override;
    void InternalClose() override;

private:
    void LoadPages(int index);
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
};

} // namespace qn
