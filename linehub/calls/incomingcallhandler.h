#pragma once

#include "foundation/timers/clock.h"
#include "linehub/calls/accountrecord.h"
#include "linehub/calls/callnotecomposer.h"
#include "linehub/calls/callroadports.h"
#include "linehub/calls/emlheader.h"
#include "wire/fieldtype.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <deque>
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
};

// The road of one incoming call, from either line: caller rules, the names from the local
// table and the online directory, the filed note and its row, the notification to every
// client and the row to the pipe host. Runs on the server's thread.
//
// A row the data connector cannot take now (datagate gone, restarting) is kept with its
// call, the note being on disk already, and stored once the connector answers again: kept
// rows go out in the order of their calls, each once, and a new call's row waits behind
// them.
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

    // Stores the kept rows in order, up to the first that fails; true when none is left.
    // At shutdown, while the data connector is still there, it is the last try.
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
        std::unique_ptr<TCallNoteFiling> filing;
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
    void Broadcast(TVirtualDataset& row, const TACC& account, const QString& calledSide, const QString& number);
    void SendToPipeHost(TVirtualDataset& row);

    // One filed call whose row (and note upload) the data connector has not taken yet.
    struct TKeptCall {
        std::shared_ptr<TVirtualDataset> table;
        QString localFolder; // of the filed note
        QString fileName;
        QString remoteRoot;
        QString caller;
        bool uploaded = false;
        bool reported = false;
        std::optional<QString> firstUpload = std::nullopt; // why the upload made while filing failed
    };
    // May run on the thread that ended the note's upload while this one waits for it.
    bool StoreCall(TKeptCall& call);
    // Rows still kept are tried again later, their uploads too.
    void ArrangeRetry();

    IClientBroadcaster& m_clients;
    TCallRoadPorts m_ports;
    TIncomingCallOptions m_options;
    TAccountSource m_currentAccount;
    TRulesSource m_callerRules;
    QHash<QString, QString> m_pendingNames; // only keys of calls that still wait
    QHash<QString, QEventLoop*> m_waiters;
    std::deque<TKeptCall> m_kept; // a call added during a store leaves the one being stored in place
    bool m_storing = false; // a store may serve events, and a call arriving then must wait
    QTimer m_keptRetry;
    std::unique_ptr<TFileStock> m_noteFiles; // made ahead for the notes
    QThreadPool m_filingPool; // last: ends (and waits for) the file work first
};

} // namespace qn
