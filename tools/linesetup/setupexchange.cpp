/*
 * Converts between linehub's settings messages and the setup structs. ReadSettingsReply accepts
 * only the settings reply to this program's pending request and reads every field. SettingsValues
 * writes the form's changes for the settings command.
 */
#include "tools/linesetup/setupexchange.h"

#include "ipc/hubprotocol.h"

namespace qn {

namespace value = hub::value;

std::optional<TSetupSettings> ReadSettingsReply(const TStreamStorage& data, qint32 messageId, qint32 requestId)
{
    // A requestId of 0 means no request was sent yet, so nothing is accepted. Otherwise the
    // message id must equal it and the command must be Settings.
    if (requestId == 0 || messageId != requestId || data.ReadInteger(value::Command) != hub::command::Settings)
        return std::nullopt;
    TSetupSettings settings;
    settings.Accounts = data.ReadStream(value::Accounts);
    settings.DeviceList = data.ReadString(value::DeviceList);
    settings.AllMandants = data.ReadString(value::AllMandants);
    settings.Mandants = data.ReadString(value::Mandants);
    settings.CronMask = data.ReadString(value::CronMask);
    settings.LastUpdate = data.ReadString(value::LastUpdate);
    settings.ExtraSet = data.ReadString(value::ExtraSet);
    settings.Fritz.Enabled = data.ReadBoolean(value::UseFritzAsInline);
    settings.Fritz.Port = data.ReadInteger(value::FritzPort);
    settings.Fritz.Host = data.ReadString(value::FritzHost);
    settings.Fritz.MSN = data.ReadString(value::FritzMSN);
    return settings;
}

TStreamStorage SettingsValues(const TSetupChanges& changes)
{
    TStreamStorage values;
    // The form leaves Accounts empty unless the account was edited. A block of 0 bytes is not sent
    // and linehub keeps its accounts, while a block of 101 bytes or more goes.
    if (changes.Accounts.size() > kMinAccountsBlock)
        values.WriteStream(value::Accounts, changes.Accounts);
    // The remaining values are always written, changed or not.
    values.WriteString(value::Mandants, changes.Mandants);
    values.WriteString(value::CronMask, changes.CronMask);
    values.WriteString(value::ExtraSet, changes.ExtraSet);
    values.WriteBoolean(value::UseFritzAsInline, changes.Fritz.Enabled);
    values.WriteInteger(value::FritzPort, changes.Fritz.Port);
    values.WriteString(value::FritzHost, changes.Fritz.Host);
    values.WriteString(value::FritzMSN, changes.Fritz.MSN);
    return values;
}

} // namespace qn
