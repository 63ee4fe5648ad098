#pragma once

#include <QString>

// The hub's message format: pipe names, value names and Command numbers of the named-value
// messages that linehub relays between the programs of the suite.
// Rule: only append. Never renumber, rename or reuse a value; peers of older builds rely on
// every one of them.
namespace qn::hub {

// Pipe names.
inline const QString kServerPipe = QStringLiteral("LU-MO-GLOBALPIPESERVER");
inline const QString kClientPipeSuffix = QStringLiteral("LU-MO-GLOBALPIPECLIENT");
// A client serves its own pipe under its number followed by the suffix.
inline QString ClientPipeName(qint32 clientId)
{
    return QString::number(clientId) + kClientPipeSuffix;
}

// linehub's single-instance mutex: held while a hub runs, free once it has ended.
inline const QString kServerMutex = QStringLiteral("{52E7A5DB-AC66-412A-ABBE-6B36A47B67BB}");

// Every send of the hub and its clients waits at most this long.
constexpr int kSendTimeoutMs = 5000;

// Value names of the hub's messages.
namespace value {
inline const QString ExeName = QStringLiteral("ExeName");
inline const QString Client = QStringLiteral("Client");
inline const QString Remove = QStringLiteral("Remove");
inline const QString Command = QStringLiteral("Command");
inline const QString Direct = QStringLiteral("Direct");
inline const QString Number = QStringLiteral("Number");
// Settings exchange (Command 10).
inline const QString Accounts = QStringLiteral("Accounts");
inline const QString Mandants = QStringLiteral("Mandants");
inline const QString AllMandants = QStringLiteral("AllMandants");
inline const QString CronMask = QStringLiteral("CronMask");
inline const QString DeviceList = QStringLiteral("DeviceList");
inline const QString LastUpdate = QStringLiteral("LastUpdate");
inline const QString ExtraSet = QStringLiteral("ExtraSet");
inline const QString UseFritzAsInline = QStringLiteral("UseFritzAsInline");
inline const QString FritzPort = QStringLiteral("FritzPort");
inline const QString FritzHost = QStringLiteral("FritzHost");
inline const QString FritzMSN = QStringLiteral("FritzMSN");
// Telephone line event (Command 12).
inline const QString TAPIEvent = QStringLiteral("TAPIEvent");
inline const QString TAPIStateText = QStringLiteral("TAPIStateText");
inline const QString TAPIOrigin = QStringLiteral("TAPIOrigin");
inline const QString TAPIOriginStr = QStringLiteral("TAPIOriginStr");
// Router event, no Command.
inline const QString FritzDateTime = QStringLiteral("Fritz!Box.DateTime");
inline const QString FritzEventType = QStringLiteral("Fritz!Box.EventType");
inline const QString FritzConnectionID = QStringLiteral("Fritz!Box.ConnectionID");
inline const QString FritzRemoteNumber = QStringLiteral("Fritz!Box.RemoteNumber");
inline const QString FritzLocalNumber = QStringLiteral("Fritz!Box.LocalNumber");
inline const QString FritzExtension = QStringLiteral("Fritz!Box.Extension");
inline const QString FritzDuration = QStringLiteral("Fritz!Box.Duration");
inline const QString FritzData = QStringLiteral("Fritz!Box.Data");
// Call notification ("Dest" 8000), no Command.
inline const QString Dest = QStringLiteral("Dest");
inline const QString Source = QStringLiteral("Source");
inline const QString NoName = QStringLiteral("NoName");
inline const QString CallTo = QStringLiteral("CallTo");
inline const QString CallFrom = QStringLiteral("CallFrom");
inline const QString MessageTyp = QStringLiteral("MessageTyp");
inline const QString DataSet = QStringLiteral("DataSet");
inline const QString Struct = QStringLiteral("Struct");
inline const QString Signal = QStringLiteral("Signal");
inline const QString VoiceNotifier = QStringLiteral("VoiceNotifier");
inline const QString HTMLNotifier = QStringLiteral("HTMLNotifier");
inline const QString AccountName = QStringLiteral("AccountName");
} // namespace value

// Command numbers.
namespace command {
constexpr qint32 None = 0;              // no "Command" value
constexpr qint32 CheckRegistration = -1; // phonedesk's check timer: does linehub still know us
constexpr qint32 Dial = 1;              // dial "Number" on the outgoing line
constexpr qint32 LookupResult = 2;      // an online lookup's answer (linehub's job queue only)
constexpr qint32 HangUp = 4;            // hang up the outgoing call
constexpr qint32 RebuildCallerNames = 5; // rebuild the caller-name table now
constexpr qint32 Settings = 10;         // apply the settings / the current settings
constexpr qint32 RequestSettings = 11;  // send the settings to the sender as Command 10
constexpr qint32 LineEvent = 12;        // telephone line event
constexpr qint32 ShowNumber = 13;       // show the window, put "Number" into the number field
constexpr qint32 CloseAll = 14;         // close every program of the suite
constexpr qint32 Reserved20 = 20;       // no sender; linehub queues it and does nothing more
constexpr qint32 Reserved21 = 21;       // no sender; linehub queues it and does nothing more
} // namespace command

// "Dest" and "Source" numbers of the call notification.
constexpr qint32 kDestCallNotification = 8000;
constexpr qint32 kSourceLineServer = 9000;

} // namespace qn::hub
