#pragma once

#include "foundation/timers/clock.h"
#include "linehub/calls/accountrecord.h"
#include "linehub/calls/callnotecomposer.h"
#include "linehub/calls/callroadports.h"
#include "linehub/calls/emlheader.h"
#include "linehub/calls/waitingcallstore.h"
#include "wire/fieldtype.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <functional>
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
    void TakeUpLeftCalls() { m_store.TakeUpLeftCalls(); }
    // Stores the kept rows in order on this thread; true when none is left. At shutdown,
    // while the data connector is still there, it is the last try.
    bool StoreKeptRows() { return m_store.StoreKeptRows(); }
    int KeptRows() const { return m_store.KeptRows(); }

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

    // A waiting call's row, made again from its note; an unnamed call gets the table's name.
    std::shared_ptr<TVirtualDataset> RowOfNote(TPendingCall& call, const QByteArray& note);
    bool Stores() const { return m_store.Stores(); }

    IClientBroadcaster& m_clients;
    TCallRoadPorts m_ports;
    TIncomingCallOptions m_options;
    TAccountSource m_currentAccount;
    TRulesSource m_callerRules;
    QHash<QString, QString> m_pendingNames; // only keys of calls that still wait
    QHash<QString, QEventLoop*> m_waiters;
    TWaitingCallStore m_store;
    std::unique_ptr<TFileStock> m_noteFiles; // made ahead for the notes
    QThreadPool m_filingPool; // last: ends (and waits for) the file work first
};

} // namespace qn
