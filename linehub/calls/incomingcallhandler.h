#pragma once

#include "foundation/timers/clock.h"
#include "linehub/calls/accountrecord.h"
#include "linehub/calls/callnotecomposer.h"
#include "linehub/calls/callroadports.h"
#include "linehub/calls/emlheader.h"
#include "linehub/calls/pendingcalls.h"
#include "wire/fieldtype.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <optional>

class QEventLoop;

namespace qn {

class IClientBroadcaster;
class TCallNoteFiling;
class TFileStock;
class TCallerEMLFiler;
class TStreamStorage;
class TVirtualDataset;
struct TFilePath;

struct TIncomingCallOptions {
    QString clientRoot;          // notes are filed below its "inbox/files/"
    int nameWaitMs = 5000;       // how long a call waits for the online name
    const IClock* clock = nullptr; // the system clock when null
    QString computer;            // the note's computer and user
    QString user;
    int keptRetryMs = 2000;      // how often rows not yet stored are tried again
    int notifyWaitMs = 1000;     // how long the notification waits for the row's store
};

// The road of one incoming call, from either line: caller rules, the names from the local
// table and the online directory, the filed note and its row, the notification to every
// client and the row to the pipe host. Runs on the server's thread.
//
// Every filed call waits on disk (beside the notes) from its ring until its note is uploaded
// and its row stored, so that neither a connector that is away nor a crash loses it: a row the
// data connector cannot take now is made again from its note and stored once the connector
// answers again, after a restart too. Waiting rows go out in the order of their calls, each
// once (a row sent again is matched by its note's uid), on a thread of their own, and a new
// call's row waits behind them. The notification waits for the store only a moment.
class TIncomingCallHandler {
public:
    using TAccountSource = std::function<std::optional<TACC>()>;
    using TRulesSource = std::function<QStringList()>;

    // Where the message table and the filed notes lie at the data connector.
    static QString MessageTableLocation() { return QStringLiteral("ALL:\\email\\inbox\\"); }
    static QString NoteFilesRoot() { return QStringLiteral("ALL:\\email\\inbox\\files\\"); }
    // The message table's fields as a data set holds them.
    static QList<TFieldDef> MessageFieldDefs();

    TIncomingCallHandler(IClientBroadcaster& clients, TCallRoadPorts ports, TIncomingCallOptions options,
                         TAccountSource currentAccount, TRulesSource callerRules);
    // Names every call whose row is still kept in the log: none goes without a word.
    ~TIncomingCallHandler();

    void HandleIncomingCall(const QString& areaCode, const QString& callerNumber,
                            const std::optional<TACC>& account, const QString& calledSide);
    // The same in two steps. Taking the ring serves no events, so that it may run inside the
    // line's own event: it applies the caller rules and hands the composed note to the pool,
    // which files and uploads it. Handling the call goes on from the event loop. A call taken
    // and never handled waits for its note's file work as it goes; its note stays without a row.
    struct TRingingCall;
    std::shared_ptr<TRingingCall> TakeRing(const QString& areaCode, const QString& callerNumber,
                                           const std::optional<TACC>& account, const QString& calledSide);
    void HandleIncomingCall(TRingingCall& call);
    // Command 2 from the job queue: the online name for a call that still waits; answers
    // nobody waits for any more are dropped.
    void TakeLookupResult(const TStreamStorage& result);

    // Files the note and announces it; nothing without an account.
    void FileCallNote(const QString& calledSide, const QString& number, const std::optional<TACC>& account,
                      qint32 mandant, const QString& adressId, const QString& callerName);

    int PendingNames() const { return int(m_pendingNames.size()); }

    // Takes up the calls an earlier run left waiting and starts storing them.
    void TakeUpLeftCalls();
    // Stores the kept rows in order on this thread, up to the first that fails; true when none
    // is left. At shutdown, while the data connector is still there, it is the last try.
    bool StoreKeptRows();
    int KeptRows() const { return int(m_kept.size()); }

private:
    // A call's note from its composition on: its file work, which runs while the caller is
    // looked up, and the table its row goes to.
    struct TStartedNote {
        TEMLComposerResult composed;
        std::shared_ptr<TVirtualDataset> table;
        bool storable = false; // the table is the connector's, not one in memory standing in for it
        std::unique_ptr<TCallerEMLFiler> filer;
        TSmartEmailheader header; // read from the note for its row
        std::shared_ptr<TCallNoteFiling> filing;
        QString pendingKey; // its call waits on disk under it
        ~TStartedNote();
    };
    // Composes the note and starts its file work; none without an account. Serves no events.
    std::unique_ptr<TStartedNote> StartNote(const QString& calledSide, const QString& number,
                                            const std::optional<TACC>& account);
    // Opens the table for the note's row and reads the note for it, while the pool files the note.
    void ReadyRow(TStartedNote& note);
    QString NoteFolder() const;
    // Adds the row once the note is written, stores it once the upload has ended, then announces it.
    // Store and notification go out from the thread that ends the upload.
    void FinishNote(TStartedNote& note, const TACC& account, const QString& calledSide, const QString& number,
                    qint32 mandant, const QString& adressId, const QString& callerName);

    // Serves the thread's events until the name is there or the time is up.
    QString WaitForPendingName(const QString& key);
    std::optional<TCallerHit> LookupLocal(const QString& number);
    // storable: the table is the connector's, not one in memory standing in for it.
    std::shared_ptr<TVirtualDataset> OpenMessageTable(bool& storable);
    // The row's own values, and the note's uid by which the connector knows a row sent again.
    static void CompleteRow(TVirtualDataset& row, qint32 mandant, const QString& adressId, const QString& callerName);
    void Broadcast(const QByteArray& row, const QList<TFieldDef>& fields, const TACC& account,
                   const QString& calledSide, const QString& number);
    void SendToPipeHost(const QByteArray& row);

    // One filed call whose note upload or row the data connector has not taken yet.
    struct TKeptCall {
        TPendingCall pending;
        QString localFolder; // of the filed note
        QString remoteRoot;
        std::shared_ptr<TCallNoteFiling> filing; // the upload made while filing, until its outcome is taken
        std::function<QString()> upload;         // readied for the next try
        bool uploaded = false;
        std::shared_ptr<TVirtualDataset> table;  // the row ready to go; made again from the note after a failure
        bool reported = false;
        std::promise<void> tried; // set after its first try
        std::shared_future<void> firstTry = tried.get_future().share();
        bool triedOnce = false;
    };
    using TKeptCalls = std::vector<std::shared_ptr<TKeptCall>>;
    std::shared_ptr<TKeptCall> KeptCallOf(const TPendingCall& pending) const;
    // On this thread before a pass: each call's row made from its note and its upload readied.
    TKeptCalls ReadyPass();
    std::shared_ptr<TVirtualDataset> RowOfNote(TKeptCall& call);
    // Runs on the store thread (or at shutdown on this one): the calls in order up to the first
    // that fails; how many were stored.
    int StorePass(const TKeptCalls& calls);
    bool StoreCall(TKeptCall& call);
    void StartStorePass();
    void PassEnded(const TKeptCalls& calls, int stored);
    // Rows still kept are tried again later, their uploads too.
    void ArrangeRetry();
    bool Stores() const { return bool(m_ports.storeRow); }

    IClientBroadcaster& m_clients;
    TCallRoadPorts m_ports;
    TIncomingCallOptions m_options;
    TAccountSource m_currentAccount;
    TRulesSource m_callerRules;
    QHash<QString, QString> m_pendingNames; // only keys of calls that still wait
    QHash<QString, QEventLoop*> m_waiters;
    TPendingCalls m_pending;
    std::deque<std::shared_ptr<TKeptCall>> m_kept; // this thread's; a pass works on its own copy
    bool m_passRunning = false;
    bool m_passAgain = false; // a call came while a pass ran
    QObject m_passEnd;        // a pass's end comes back to this thread through it
    QThreadPool m_storeThread;
    QTimer m_keptRetry;
    std::unique_ptr<TFileStock> m_noteFiles; // made ahead for the notes
    QThreadPool m_filingPool; // last: ends (and waits for) the file work first
};

} // namespace qn
