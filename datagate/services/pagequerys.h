#pragma once

#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsdataset.h"
#include "datagate/engine/connectionpool.h"
#include "wire/variant.h"

#include <QList>
#include <QString>
#include <QTimer>

#include <memory>
#include <mutex>
#include <vector>

namespace qn {

class TServiceStream;
struct TServiceEnvironment;

// A server-side cursor of the page protocol: a query or a table view kept open between
// page requests under the client's page-set key.
class TCustomPageQuery {
public:
    // The cursor borrows its connection from the pool and gives it back when it ends.
    TCustomPageQuery(const TServiceEnvironment& environment, TConnectionPool& pool);
    virtual ~TCustomPageQuery();

    // folder: the native folder of the item's element 9.
    void Call(TServiceStream& item, const QString& folder, QList<TVariant>& result);

    QString Key;
    qint64 LastUse = 0; // clock ticks
    int PageNumber = 0;
    int PageSize = 0;
    int Position = 0;
    int Total = 0;
    // "PageModeStamp": names the state of the table that a view's pages are read from; 0
    // for a query, whose rows are one state read when it opened.
    qint64 Stamp = 0;

protected:
    virtual TAdsDataSet& DataSet() = 0;
    virtual void SetSource(const QString& source) = 0;
    // Outside the page's read transaction, before the source opens: what may need a write.
    virtual void BeforeOpen() {}
    virtual void AfterOpen() {}
    // True when the source only reads, so that a page may be read in one read transaction.
    virtual bool ReadsOnly() const { return false; }
    // A view reads its pages from the table as it is then: true when the table changed since
    // the page before, its rows read again with the current row kept where it still is.
    virtual bool RereadWhenChanged() { return false; }
    virtual void SetIndex(const QString& name) = 0;

    const TServiceEnvironment& m_environment;

private:
    // Page values of a stamp the client's rows still have: no rows, "PageModeUnchanged".
    QString ConfirmUnchanged(TServiceStream& item);

    TConnectionPool& m_pool;
    std::unique_ptr<TAdsConnection> m_connection; // its own while the cursor lives
    bool m_opened = false;
};

// The paged cursors of the process, shared by every service instance. Idle cursors expire
// one per tick after more than 10 whole minutes.
class TPageQuerys {
public:
    static constexpr int kExpiryIntervalMs = 60000;
    static constexpr int kIdleMinutes = 10;

    // ExpireOne runs every minute on the event loop of the creating thread.
    explicit TPageQuerys(const TServiceEnvironment& environment);
    ~TPageQuerys();

    // folder: the native folder of the item's element 9.
    void Dispatch(TServiceStream& item, const QString& folder, QList<TVariant>& result);
    void ExpireOne();
    int Count();

private:
    const TServiceEnvironment& m_environment;
    std::mutex m_lock;
    TConnectionPool m_pool; // ahead of the cursors, which give their connections back to it
    std::vector<std::unique_ptr<TCustomPageQuery>> m_cursors;
    QTimer m_timer;
};

} // namespace qn
