#pragma once

#include "tools/linesetup/fritzrc.h"
#include "ipc/streamstorage.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace qn {

// linehub's settings as its Command 10 reply carries them.
struct TSetupSettings {
    QByteArray Accounts;   // the accounts file image
    QString DeviceList;    // line device names, one per line
    QString AllMandants;   // installed mandant folders, one per line
    QString Mandants;      // the respected ones, one per line
    QString CronMask;
    QString LastUpdate;    // with "<br>" markers
    QString ExtraSet;      // caller rules, one per line
    TFritzRc Fritz;
};

// The settings of the reply to this program's Command 11: a message under that request's
// id that is a Command 10. Anything else (another program's reply, another command) is
// none of ours.
std::optional<TSetupSettings> ReadSettingsReply(const TStreamStorage& data, qint32 messageId, qint32 requestId);

// What "Übernehmen" hands to linehub.
struct TSetupChanges {
    QString Mandants;
    QString CronMask;
    QString ExtraSet;
    TFritzRc Fritz;
    QByteArray Accounts; // empty unless the account was edited
};

// An accounts block of this size or less is not sent: linehub keeps its accounts.
constexpr qsizetype kMinAccountsBlock = 100;

// The values of the Command 10 request ("Command" and "Client" are the hub client's).
TStreamStorage SettingsValues(const TSetupChanges& changes);

} // namespace qn
