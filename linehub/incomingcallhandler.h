#pragma once

#include "foundation/clock.h"
#include "linehub/accountrecord.h"
#include "linehub/callroadports.h"
#include "transport/fieldtype.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QEventLoop;

namespace qn {

class IClientBroadcaster;
class TStreamStorage;
class TVirtualDataset;
struct TFilePath;

struct TIncomingCallOptions {
    QString clientRoot;          // notes are filed below its "inbox/files/"
    int nameWaitMs = 5000;       // how long a call waits for the online name
    const IClock* clock = nullptr; // the system clock when null
    QString computer;            // the note's computer and user
    QString user;
};

// The road of one incoming call, from either line: caller rules, the names from the local
// table and the online directory, the filed note and its row, the notification to every
// client and the row to the pipe host. Runs on the server's thread.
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

    void HandleIncomingCall(const QString& areaCode, const QString& callerNumber,
                            const std::optional<TACC>& account, const QString& calledSide);
    // Command 2 from the job queue: the online name for a call that still waits; answers
    // nobody waits for any more are dropped.
    void TakeLookupResult(const TStreamStorage& result);

    // Files the note and announces it; nothing without an account.
    void FileCallNote(const QString& calledSide, const QString& number, const std::optional<TACC>& account,
                      qint32 mandant, const QString& adressId, const QString& callerName);

    int PendingNames() const { return int(m_pendingNames.size()); }

private:
    // Serves the thread's events until the name is there or the time is up.
    QString WaitForPendingName(const QString& key);
    std::optional<TCallerHit> LookupLocal(const QString& number);
    std::unique_ptr<TVirtualDataset> OpenMessageTable();
    void Broadcast(TVirtualDataset& row, const TACC& account, const QString& calledSide, const QString& number);
    void SendToPipeHost(TVirtualDataset& row);

    IClientBroadcaster& m_clients;
    TCallRoadPorts m_ports;
    TIncomingCallOptions m_options;
    TAccountSource m_currentAccount;
    TRulesSource m_callerRules;
    QHash<QString, QString> m_pendingNames; // only keys of calls that still wait
    QHash<QString, QEventLoop*> m_waiters;
};

} // namespace qn
