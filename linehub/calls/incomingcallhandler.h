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
    int keptRetryLongestMs = 300000; // the longest wait of a row refused for itself
    int refusalsToPutAside = 5;  // a row refused that often is given up and its call put aside
    int notifyWaitMs = 1000;     // how long the notification waits for the row's store
    int tableWaitMs = 800;       // how long a call waits for the caller table's answer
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
//
// The caller table is searched on threads of its own while this thread serves its events: a
// call whose search does not answer in time is announced with its number (and the online name)
// and stays unnamed; its row is named by a search on the store's thread before it is stored.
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

    // What names a caller.
    struct TCallerNaming {
        QString name;
        qint32 mandant = 0;
        QString adressId;
        bool fromTable = true;     // the table was searched; else it is searched before the row is stored
        bool tableSilent = false;  // it gave no answer in time: the store is not waited for either
    };

    // Files the note and announces it; nothing without an account.
    void FileCallNote(const QString& calledSide, const QString& number, const std::optional<TACC>& account,
                      qint32 mandant, const QString& adressId, const QString& callerName);

    int PendingNames() const { return int(m_pendingNames.size()); }

    // Takes up the calls an earlier run left waiting and starts storing them.
    void TakeUpLeftCalls() { m_store.TakeUpLeftCalls(); }
    // Stores the kept rows in order on this thread; true when none is left. At shutdown,
    // while the data connector is still there, it is the last try.
    bool StoreKeptRows()
    {
        m_searchThreads.waitForDone(); // they use the connector, which goes after this
        return m_store.StoreKeptRows();
    }
    int KeptRows() const { return m_store.KeptRows(); }
    // At shutdown, before the data connector goes: the kept rows' last try, then nothing goes
    // to the connector any more (no store, no upload) and nothing under way still uses it.
    // Calls from now on wait on disk for the next start. True when no row is left.
    bool EndStoring();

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
        std::function<void()> done; // run as it goes
        QString pendingError; // why it does not
        ~TStartedNote();
    };
    // Composes the note and starts its file work; none without an account. Serves no events.
    std::unique_ptr<TStartedNote> StartNote(const QString& calledSide, const QString& number,
                                            const QString& areaCode, const std::optional<TACC>& account);
    // Opens the table for the note's row and reads the note for it, while the pool files the note.
    void ReadyRow(TStartedNote& note);
    QString NoteFolder() const;
    // Adds the row once the note is written, stores it once the upload has ended, then announces it.
    // Store and notification go out from the thread that ends the upload.
    void FinishNote(TStartedNote& note, const TACC& account, const QString& calledSide, const QString& number,
                    const QString& areaCode, const TCallerNaming& naming);

    // Serves the thread's events until the waiter is answered or the time is up; an end of the
    // application that comes meanwhile is handed on.
    struct TWaiter;
    static void ServeEvents(TWaiter& waiter, int timeoutMs);
    // Serves the thread's events until the name is there or the time is up.
    QString WaitForPendingName(const QString& key);
    // The caller's name from the table: the number, else "0" + area code + number. Any thread;
    // raises when the table did not answer.
    std::optional<TCallerHit> SearchTable(const QString& number, const QString& areaCode) const;
    // The same on a search thread, waited for a moment.
    TCallerNaming AskTable(const QString& number, const QString& areaCode);
    // storable: the table is the connector's, not one in memory standing in for it.
    std::shared_ptr<TVirtualDataset> OpenMessageTable(bool& storable);
    // The row's own values, and the note's uid by which the connector knows a row sent again.
    static void CompleteRow(TVirtualDataset& row, qint32 mandant, const QString& adressId, const QString& callerName);
    void Broadcast(const QByteArray& row, const QList<TFieldDef>& fields, const TACC& account,
                   const QString& calledSide, const QString& number);
    void SendToPipeHost(const QByteArray& row);

    // A waiting call's row, made again from its note, with what is known of its name.
    std::shared_ptr<TVirtualDataset> RowOfNote(TPendingCall& call, const QByteArray& note);
    // On the store's thread, before the row of a call not named from the table yet is stored:
    // the table is searched now and the row completed; left unnamed when the table did not answer.
    void NameFromTable(TPendingCall& call, TVirtualDataset& row) const;
    bool Stores() const { return m_store.Stores(); }

    IClientBroadcaster& m_clients;
    TCallRoadPorts m_ports;
    TIncomingCallOptions m_options;
    TAccountSource m_currentAccount;
    TRulesSource m_callerRules;
    QHash<QString, QString> m_pendingNames; // only keys of calls that still wait
    QHash<QString, TWaiter*> m_waiters;
    TWaitingCallStore m_store;
    QObject m_tableAnswers;      // a search's answer comes back to this thread through it
    QThreadPool m_searchThreads; // StoreKeptRows waits for them, before the connector goes
    bool m_storingEnded = false;
    std::unique_ptr<TFileStock> m_noteFiles; // made ahead for the notes
    QThreadPool m_filingPool; // last: ends (and waits for) the file work first
};

} // namespace qn
