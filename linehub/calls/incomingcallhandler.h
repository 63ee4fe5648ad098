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

#include <deque>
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
    int keptRetryMs = 2000;      // the first wait before rows not yet stored are tried again
    int keptRetryLongestMs = 300000; // the longest wait
    int refusalsToPutAside = 5;  // a row refused that often is given up and its call put aside
    int notifyWaitMs = 1000;     // how long the notification waits for the row's store
    int tableWaitMs = 800;       // how long a call waits for the caller table's answer
    int endWaitMs = 2000;        // the last try at the end, for all waiting rows together
};

// The road of one incoming call, from either line: caller rules, the names from the local
// table and the online directory, the filed note and its row, the notification to every
// client and the row to the pipe host. Runs on the server's thread, which never waits: each
// call is a small state machine (named, note written, kept, announced) driven by the answers
// that come back from the threads that do the work and by timers.
//
// Every filed call waits on disk (beside the notes) from its ring until its note is uploaded
// and its row stored, so that neither a connector that is away nor a crash loses it: the
// connector's row is made from the note on the store's thread and stored once the connector
// answers, after a restart too. Waiting rows go out in the order of their calls, each once (a
// row sent again is matched by its note's uid), and a new call's row waits behind them.
//
// The caller table is searched on threads of its own: a call whose search does not answer in
// time is announced with its number (and the online name) and stays unnamed; its row is named
// by a search on the store's thread before it is stored. A call is announced once it is named,
// its note written and its row stored (or after a moment of waiting for the store), and never
// before the calls rung before it.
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

    // Takes the ring and starts the call's road; it goes on from the event loop.
    void HandleIncomingCall(const QString& areaCode, const QString& callerNumber,
                            const std::optional<TACC>& account, const QString& calledSide);
    // The same in two steps. Taking the ring applies the caller rules and hands the composed
    // note to the pool, which files and uploads it; handling the call starts the search for its
    // name. A call taken and never handled leaves its note without a row until the next start.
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

    int PendingNames() const { return int(m_pendingNames.size()); }
    // Calls handled and not announced yet.
    int CallsUnderWay() const { return int(m_calls.size()); }

    // Takes up the calls an earlier run left waiting and starts storing them.
    void TakeUpLeftCalls() { m_store.TakeUpLeftCalls(); }
    // The data connector is there (again): waiting rows are tried now.
    void ConnectorBack() { m_store.ConnectorBack(); }
    // The last try of the kept rows, in order, within the end's wait; waits for it (at the end and
    // in tests only). True when none is left.
    bool StoreKeptRows();
    int KeptRows() const { return m_store.KeptRows(); }
    // At shutdown, before the data connector goes: the kept rows' last try, then nothing goes
    // to the connector any more (no store, no upload) and nothing under way still uses it.
    // Calls from now on wait on disk for the next start. True when no row is left.
    bool EndStoring();

private:
    // A call's note from its composition on: its file work, which runs while the caller is
    // looked up.
    struct TStartedNote {
        TEMLComposerResult composed;
        std::shared_ptr<TCallNoteFiling> filing;
        std::shared_ptr<TConnectorReply> uploadReply; // what the filing's upload got
        QString pendingKey; // its call waits on disk under it
        std::function<void()> done; // run as it goes
        QString pendingError; // why it does not
        ~TStartedNote();
    };
    // Composes the note and starts its file work; none without an account.
    std::unique_ptr<TStartedNote> StartNote(const QString& calledSide, const QString& number,
                                            const QString& areaCode, const std::optional<TACC>& account);
    QString NoteFolder() const;

    // The steps of a call, each run when what it needs has come.
    void AskTable(const std::shared_ptr<TRingingCall>& call);
    void TableAnswered(TRingingCall& call, const TCallerNaming& naming);
    void Named(TRingingCall& call, const TCallerNaming& naming);
    void NoteWritten(TRingingCall& call, const QString& error);
    // Named and written: the row is made and kept for the store; the notification waits for the
    // store's first try a moment.
    void KeepRow(TRingingCall& call);
    // Announces the calls at the front that are ready, in the order of the rings.
    void AnnounceReady();
    void Announce(TRingingCall& call);
    // Runs the step on this thread later, while the call is still under way.
    void Later(const std::shared_ptr<TRingingCall>& call, int delayMs, std::function<void(TRingingCall&)> step);

    // The caller's name from the table: the number, else "0" + area code + number. Any thread;
    // raises when the table did not answer.
    std::optional<TCallerHit> SearchTable(const QString& number, const QString& areaCode) const;
    // The row's own values, and the note's uid by which the connector knows a row sent again.
    static void CompleteRow(TVirtualDataset& row, qint32 mandant, const QString& adressId, const QString& callerName);
    static std::shared_ptr<TVirtualDataset> TableInMemory();
    void Broadcast(const QByteArray& row, const QList<TFieldDef>& fields, const TACC& account,
                   const QString& calledSide, const QString& number);
    void SendToPipeHost(const QByteArray& row);
    // A row was stored: unless its call is still to be announced (the notification then tells
    // of it), the clients' journals are told to read their calls again.
    void RowStored(const QString& key);
    void TellJournals();

    // On the store's thread: a waiting call's row in the connector's table, made again from its
    // note, with what is known of its name; none when the table could not be opened.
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
    QHash<QString, std::weak_ptr<TRingingCall>> m_nameWaiters;
    std::deque<std::shared_ptr<TRingingCall>> m_calls; // handled and not announced, in ring order
    TWaitingCallStore m_store;
    QObject m_answers;           // answers and timers come back to this thread through it
    QThreadPool m_searchThreads; // waited for before the connector goes
    bool m_storingEnded = false;
    bool m_journalsDue = false; // a word to the journals is on its way
    std::unique_ptr<TFileStock> m_noteFiles; // made ahead for the notes
    QThreadPool m_uploadPool; // the notes' copies, which a hung connector holds
    QThreadPool m_filingPool; // last: ends (and waits for) the file work first
};

} // namespace qn
