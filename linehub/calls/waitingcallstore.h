#pragma once

#include "linehub/calls/callroadports.h"
#include "linehub/calls/pendingcalls.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <vector>

namespace qn {

class TCallNoteFiling;
class TVirtualDataset;

// The filed calls whose note upload or row the data connector has not taken yet, and their
// store: each waits on disk (a crash or an end loses none; in memory while the disk takes
// nothing) and is stored once, on a thread of its own. A pass tries every waiting call in the
// order of the calls, so all of them go out together once the connector is back. One that
// fails while the connector takes a later one is refused for itself: it no longer holds the
// others back, is tried again on its own growing schedule, and after a few such tries is put
// aside (its waiting file into "refused") with its reason logged. Runs on the road's thread.
class TWaitingCallStore {
public:
    // Makes a call's row from its note on the road's thread; may fill in the call's name.
    using TRowMaker = std::function<std::shared_ptr<TVirtualDataset>(TPendingCall& call, const QByteArray& note)>;
    // Names a call not named from the table yet and completes its row, on the store's thread
    // before the row goes; leaves it unnamed when the table does not answer.
    using TNamer = std::function<void(TPendingCall& call, TVirtualDataset& row)>;

    struct TSchedule {
        int retryMs = 2000;        // waiting calls are tried again this often
        int longestRetryMs = 300000; // the longest wait of a call refused for itself
        int refusalsToPutAside = 5;
    };
    // The ports outlive the store. Notes lie below the note folder; remote roots below the
    // remote files root.
    TWaitingCallStore(const TCallRoadPorts& ports, QString noteFolder, QString remoteFilesRoot, QString waitingFolder,
                      TSchedule schedule, TRowMaker makeRow, TNamer nameCall);
    // Names every call still waiting: none goes without a word.
    ~TWaitingCallStore();

    bool Stores() const { return bool(m_ports.storeRow); }
    // Keeps a call on disk until its row is stored; empty when written, else why not.
    QString Write(const TPendingCall& call) const { return m_waiting.Write(call); }
    void Forget(const QString& key) const { m_waiting.Remove(key); }

    // A call rung whose row is to come: calls kept after it (handled inside its wait) are
    // stored only behind it, so rows keep the order of the rings.
    void Expect(const QString& key) { m_expected.insert(key); }
    // It will not come (its note failed, or it was never handled).
    void Abandon(const QString& key);
    // Whether the call waits behind an earlier one still to come.
    bool Held(const QString& key) const { return !m_expected.empty() && key > *m_expected.begin(); }

    // Takes up a call whose note is filed, with the upload made while filing and its row
    // ready to go, and starts storing it; set once it was tried the first time. A note the
    // disk did not take comes along: it is written before anything else once the disk takes it.
    std::shared_future<void> Keep(const TPendingCall& call, std::shared_ptr<TCallNoteFiling> filing,
                                  std::shared_ptr<TVirtualDataset> table, QByteArray unwrittenNote = {});
    // Takes up the calls an earlier run left waiting and starts storing them.
    void TakeUpLeftCalls();
    // Stores the kept rows in order on this thread; true when none is left. At shutdown,
    // while the data connector is still there, it is the last try.
    bool StoreKeptRows();
    int KeptRows() const { return int(m_kept.size()); }
    // Nothing goes to the connector any more: no pass starts, and the one under way has ended
    // when this returns. Calls kept from now on wait on disk for the next start.
    void End();

private:
    struct TKeptCall;
    using TKeptCalls = std::vector<std::shared_ptr<TKeptCall>>;
    std::shared_ptr<TKeptCall> KeptCallOf(const TPendingCall& pending) const;
    // On this thread before a pass: each call's row made from its note and its upload readied.
    TKeptCalls ReadyPass();
    std::shared_ptr<TVirtualDataset> RowOfNote(TKeptCall& call);
    // Runs on the store thread (or at shutdown on this one): every call in order.
    void StorePass(const TKeptCalls& calls);
    void StartStorePass();
    void PassEnded(const TKeptCalls& calls);
    // A call that failed while the connector took a later one waits longer, up to being put aside.
    bool Refused(TKeptCall& call);
    // Rows still kept are tried again later, their uploads too.
    void ArrangeRetry();

    const TCallRoadPorts& m_ports;
    QString m_noteFolder;
    QString m_remoteFilesRoot;
    TPendingCalls m_waiting;
    TSchedule m_schedule;
    TRowMaker m_makeRow;
    TNamer m_nameCall;
    std::set<QString> m_expected; // keys sort in the order of the calls
    std::deque<std::shared_ptr<TKeptCall>> m_kept; // this thread's; a pass works on its own copy
    bool m_passRunning = false;
    bool m_passAgain = false; // a call came while a pass ran
    QObject m_passEnd;        // a pass's end comes back to this thread through it
    bool m_ended = false;
    QElapsedTimer m_clock; // of the refused calls' schedules
    QThreadPool m_storeThread;
    QTimer m_retry;
};

} // namespace qn
