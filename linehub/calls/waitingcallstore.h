#pragma once

#include "linehub/calls/callroadports.h"
#include "linehub/calls/pendingcalls.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <vector>

namespace qn {

class TCallNoteFiling;
class TVirtualDataset;

// The filed calls whose note upload or row the data connector has not taken yet, and their
// store: each waits on disk (a crash or an end loses none; in memory while the disk takes
// nothing) and is stored once, on a thread of its own, which makes its row too: the road's
// thread sends nothing to the connector. A pass tries the waiting calls in the order of the
// calls and ends at the first the connector leaves unanswered (the others wait behind it, in
// order); passes that reach no connector come ever more seldom, until a call comes or the
// connector is back. A call the connector refuses (answers with an error) is refused for
// itself: it holds the others back no longer, is tried again on its own growing schedule, and
// after a few refusals is put aside (its waiting file into "refused") with its reason logged.
// Runs on the road's thread.
class TWaitingCallStore {
public:
    // Makes a call's row from its note, on the store's thread; none when the connector's table
    // could not be opened.
    using TRowMaker = std::function<std::shared_ptr<TVirtualDataset>(TPendingCall& call, const QByteArray& note)>;
    // Names a call not named from the table yet and completes its row, on the store's thread
    // before the row goes; leaves it unnamed when the table does not answer.
    using TNamer = std::function<void(TPendingCall& call, TVirtualDataset& row)>;
    // A kept call's first try is over, told on the road's thread: the stored row as a record
    // stream, empty when it was not stored.
    using TFirstTry = std::function<void(const QByteArray& storedRow)>;
    // A call's row is stored, told on the road's thread, before its first try is told (when that
    // is this try): by the call's key.
    using TStored = std::function<void(const QString& key)>;

    struct TSchedule {
        int retryMs = 2000;          // the first wait after a failed try; twice as long after each
        int longestRetryMs = 300000; // the longest wait
        int refusalsToPutAside = 5;
    };
    // The ports outlive the store. Notes lie below the note folder; remote roots below the
    // remote files root.
    TWaitingCallStore(const TCallRoadPorts& ports, QString noteFolder, QString remoteFilesRoot, QString waitingFolder,
                      TSchedule schedule, TRowMaker makeRow, TNamer nameCall, TStored rowStored);
    // Names every call still waiting: none goes without a word.
    ~TWaitingCallStore();

    bool Stores() const { return bool(m_ports.storeRow); }
    // Keeps a call on disk until its row is stored; empty when written, else why not.
    QString Write(const TPendingCall& call) const { return m_waiting.Write(call); }

    // A call rung whose row is to come: calls kept after it are stored only behind it, so
    // rows keep the order of the rings.
    void Expect(const QString& key) { m_expected.insert(key); }
    // It will not come (its note failed, or it was never handled).
    void Abandon(const QString& key);
    // Whether the call waits behind an earlier one still to come.
    bool Held(const QString& key) const { return !m_expected.empty() && key > *m_expected.begin(); }

    // Takes up a call whose note is filed, with the upload made while filing (and the reply it
    // got), and starts storing it; firstTry hears of its first try. A note the disk did not
    // take comes along: it is written before anything else once the disk takes it.
    void Keep(const TPendingCall& call, std::shared_ptr<TCallNoteFiling> filing,
              std::shared_ptr<const TConnectorReply> uploadReply, QByteArray unwrittenNote, TFirstTry firstTry);
    // Takes up the calls an earlier run left waiting and starts storing them.
    void TakeUpLeftCalls();
    // The connector is there (again): the waiting calls are tried now.
    void ConnectorBack();
    // The last try at the end (and in tests): a pass over the waiting calls, on the store's
    // thread, that starts no call after the deadline; waits for it and for the pass under way.
    // None while the connector answered nothing at the last try. True when none is left.
    bool StoreKeptRows(int deadlineMs);
    int KeptRows() const { return int(m_kept.size()); }
    // Nothing goes to the connector any more: no pass starts, the one under way starts no further
    // call and has ended when this returns. Calls kept from now on wait on disk for the next start.
    void End();

    // A data set's rows as a record stream.
    static QByteArray RowStream(TVirtualDataset& row);

private:
    struct TKeptCall;
    using TKeptCalls = std::vector<std::shared_ptr<TKeptCall>>;
    std::shared_ptr<TKeptCall> KeptCallOf(const TPendingCall& pending) const;
    // On this thread before a pass: the calls that are due, their uploads readied.
    TKeptCalls ReadyPass();
    // Runs on the store thread: the calls in order, until one is unanswered or the deadline.
    void StorePass(const TKeptCalls& calls);
    void StartStorePass();
    void PassEnded(const TKeptCalls& calls);
    // A call the connector refused waits longer, up to being put aside.
    bool Refused(TKeptCall& call);
    qint64 Backoff(int failures) const;
    // Rows still kept are tried again later, their uploads too.
    void ArrangeRetry();

    const TCallRoadPorts& m_ports;
    QString m_noteFolder;
    QString m_remoteFilesRoot;
    TPendingCalls m_waiting;
    TSchedule m_schedule;
    TRowMaker m_makeRow;
    TNamer m_nameCall;
    TStored m_rowStored;
    std::set<QString> m_expected; // keys sort in the order of the calls
    std::deque<std::shared_ptr<TKeptCall>> m_kept; // this thread's; a pass works on its own copy
    bool m_passRunning = false;
    bool m_passAgain = false;  // a call came while a pass ran
    int m_failedPasses = 0;    // in a row, that reached no connector (or no disk)
    qint64 m_queueDueMs = 0;   // the calls in order are tried again from then on
    QObject m_passEnd;         // a pass's end comes back to this thread through it
    bool m_ended = false;
    std::atomic<qint64> m_deadlineMs {std::numeric_limits<qint64>::max()}; // a pass starts no call after it
    QElapsedTimer m_clock;     // of the schedules and the deadline
    QThreadPool m_storeThread;
    QTimer m_retry;
};

} // namespace qn
