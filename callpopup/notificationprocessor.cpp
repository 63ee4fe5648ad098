/*
 * Turns notifications from two channels into notifier list lines. HandleHubMessage builds one
 * account from the message's own values. HandlePipeMessage reads rows with the loaded structure
 * and looks up each row's account in the account table. Both hand their rows to Walk with a
 * callback that decides whether a new line is made and who its sender is. Walk wraps all changes
 * in BeginUpdate and EndUpdate, updates lines found by MSGUID, inserts new ones at the top, then
 * plays the collected sounds and shows the window if anything changed.
 */
#include "callpopup/notificationprocessor.h"

#include "callpopup/basisaccounts.h"
#include "callpopup/messagerows.h"
#include "callpopup/messagestructure.h"
#include "callpopup/notifierview.h"
#include "callpopup/templatefill.h"
#include "ipc/hubprotocol.h"
#include "ipc/streamstorage.h"
#include "wire/transportheader.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <set>

namespace qn {

namespace {

Q_LOGGING_CATEGORY(lcNotify, "qn.callpopup.notify")

const QString kUid = QStringLiteral("MSGUID");
const QString kType = QStringLiteral("MSGTYPE");

// Source 9000 takes every row and source 7000 only rows with MSGTYPE 1. Any other source takes
// none, though Walk still issues a begin and end pair.
bool RowTaken(const TMessageRows& rows, int row, qint32 source)
{
    if (source == TNotificationProcessor::kSourceLineServer)
        return true;
    return source == TNotificationProcessor::kSourceMail && rows.Integer(row, kType) == 1;
}

} // namespace

TNotificationProcessor::TNotificationProcessor(INotifierView& view, TBasisAccounts& accounts,
                                               TStructureLoader loadStructure)
    : m_view(view)
    , m_accounts(accounts)
    , m_loadStructure(std::move(loadStructure))
{
}

void TNotificationProcessor::HandleHubMessage(const TStreamStorage& message)
{
    namespace value = hub::value;
    if (message.ReadInteger(value::Dest) != kDest)
        return;
    TBasisACC account;
    account.Signal = message.ReadBoolean(value::Signal);
    account.WaveFile = message.ReadString(value::VoiceNotifier);
    account.Template = message.ReadString(value::HTMLNotifier);
    account.AccountName = message.ReadString(value::AccountName);
    const QString callFrom = message.ReadString(value::CallFrom);
    // A hub message carries its own structure; pipe messages depend on the structure loader
    // instead.
    const TMessageRows rows(MessageFieldDefs(message.ReadStream(value::Struct)), message.ReadStream(value::DataSet));
    Walk(rows, message.ReadInteger(value::Source),
         [&](const TMessageRows&, int, QString& sender) -> std::optional<TBasisACC> {
             // Signal off blocks only new lines, because Walk updates a row that matches an
             // existing line before this callback is asked.
             if (!account.Signal)
                 return std::nullopt;
             sender = callFrom;
             return account;
         });
}

void TNotificationProcessor::HandlePipeMessage(const TTransportHeader& header, QByteArrayView payload)
{
    if (header.Destination == kDest && header.Kind == kKindRows) {
        TMessageRows rows;
        // An invalid header or a missing structure leaves the rows empty. Walk still runs, so the
        // view gets begin and end and nothing else.
        if (!IsTransportHeader(header)) {
            qCInfo(lcNotify) << "Invalid Transportheader";
        } else if (const std::optional<QList<TFieldDef>> fields = m_loadStructure()) {
            rows = TMessageRows(*fields, payload);
        }
        Walk(rows, header.Source, [this](const TMessageRows& rows, int row, QString& sender) -> std::optional<TBasisACC> {
            // The row's MSGACCOUNT text picks the account. An unknown account, or one with Signal
            // off, makes no new line.
            const TBasisACC* account = m_accounts.FindAccount(rows.Text(row, QStringLiteral("MSGACCOUNT")));
            if (!account || !account->Signal)
                return std::nullopt;
            sender = rows.Text(row, QStringLiteral("MSGFROM"));
            return *account;
        });
    }
    // This check sits outside the destination test, so command 1200 reloads the accounts whatever
    // the destination or kind.
    if (header.Command == kReloadAccounts && !m_accounts.Load())
        qCWarning(lcNotify) << "accounts not read again, the previous ones stay";
}

void TNotificationProcessor::Walk(const TMessageRows& rows, qint32 source, const TNewLineSource& newLine)
{
    bool changed = false;
    std::set<QString> sounds; // sorted, each file once
    m_view.BeginUpdate();
    for (int row = 0; row < rows.Count(); ++row) {
        if (!RowTaken(rows, row, source))
            continue;
        const QString uid = rows.Text(row, kUid);
        // An empty uid never matches, so such rows never collapse onto one line.
        const int line = uid.isEmpty() ? -1 : m_view.FindLine(uid);
        if (line >= 0) {
            // An update keeps the line's template, sound and sender. It replaces only the tag
            // values and message type, then refills the text from the stored template.
            TNItem item = m_view.LineItem(line);
            item.Values = RowTagValues(rows, row);
            item.MsgType = rows.Integer(row, kType);
            m_view.UpdateLine(line, FillTemplate(item.Template, item.Values), item);
            changed = true;
            continue;
        }
        QString sender;
        const std::optional<TBasisACC> account = newLine(rows, row, sender);
        if (!account)
            continue;
        TNItem item;
        item.SenderAddress = sender;
        item.WaveFile = account->WaveFile;
        if (!item.WaveFile.isEmpty())
            sounds.insert(item.WaveFile);
        item.Template = account->Template;
        item.Values = RowTagValues(rows, row);
        item.MsgType = rows.Integer(row, kType);
        item.MsgUid = uid;
        // The rows arrive oldest first, so inserting each at index 0 puts the newest on top: early
        // at 46000.2 then late at 46000.5 ends as late above early.
        m_view.InsertLine(0, FillTemplate(item.Template, item.Values), item);
        changed = true;
    }
    // A sound that cannot be played never keeps the window hidden.
    for (const QString& sound : sounds) {
        // Only existing regular files play; a missing path or a folder is skipped.
        if (QFileInfo(sound).isFile())
            m_view.PlaySound(sound);
    }
    // The window is shown inside the update bracket, so ShowNotifier always comes before
    // EndUpdate.
    if (changed)
        m_view.ShowNotifier();
    m_view.EndUpdate();
}

} // namespace qn
