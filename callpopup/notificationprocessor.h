#pragma once

#include "wire/fieldtype.h"

#include <QByteArrayView>
#include <QList>

#include <functional>
#include <optional>

namespace qn {

class INotifierView;
class TBasisAccounts;
class TMessageRows;
class TStreamStorage;
struct TBasisACC;
struct TTransportHeader;

// Turns message table rows into list lines: a row whose MSGUID a line already has updates
// that line in place; a new row of an account that signals becomes a line at the top, and
// its account's sound plays once per notification. The window shows when anything changed.
class TNotificationProcessor {
public:
    using TStructureLoader = std::function<std::optional<QList<TFieldDef>>()>;

    // Hub and pipe-host numbers.
    static constexpr qint32 kDest = 8000;
    static constexpr qint32 kSourceLineServer = 9000;
    static constexpr qint32 kSourceMail = 7000;
    static constexpr qint32 kKindRows = 2;
    static constexpr qint32 kReloadAccounts = 1200;

    TNotificationProcessor(INotifierView& view, TBasisAccounts& accounts, TStructureLoader loadStructure);

    // A call notification of the hub ("Dest" 8000; anything else is ignored).
    void HandleHubMessage(const TStreamStorage& message);
    // A pipe-host message: rows for destination 8000 of kind 2; command 1200 reloads the
    // accounts. payload is what follows the header.
    void HandlePipeMessage(const TTransportHeader& header, QByteArrayView payload);

private:
    using TNewLineSource = std::function<std::optional<TBasisACC>(const TMessageRows& rows, int row, QString& sender)>;
    void Walk(const TMessageRows& rows, qint32 source, const TNewLineSource& newLine);

    INotifierView& m_view;
    TBasisAccounts& m_accounts;
    TStructureLoader m_loadStructure;
};

} // namespace qn
