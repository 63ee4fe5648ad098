/*
 * Turns one hub message into calls on an ITapiView. DispatchServerMessage first refreshes the call
 * list for a call notification, then ends early for CloseAll and ShowNumber; a message carrying
 * router data goes to RouterEvent, and only when that does not take it does a LineEvent command
 * reach LineEvent. Texts from the message are escaped with EscapeMiniHtml before going into the
 * HTML labels.
 */
#include "phonedesk/servermessage.h"

#include "foundation/text/minihtmlescape.h"
#include "ipc/hubprotocol.h"
#include "ipc/streamstorage.h"

#include <QStringList>

namespace qn {

namespace value = hub::value;

namespace {

// Event codes in the message's router event field; only these four are acted on.
enum TRouterEvent { reCall = 1, reRing = 2, reConnect = 3, reDisconnect = 4 };
// Indices into TapiOriginIndex's list; only these two origins reach the line step.
constexpr int kOriginOutbound = 0;
constexpr int kOriginExternal = 2;

// The idx:0 image is the same one the line step uses while a call is proceeding.
const QString kPickUp = QStringLiteral("Bitte Hörer abnehmen.. <IMG src=\"idx:0\">");

// A router event; false when the message goes on to the line-event step (a RING).
bool RouterEvent(const TStreamStorage& data, ITapiView& view)
{
    // The private label follows a ring and is cleared on disconnect only when the view's private
    // function is on; a ring is otherwise left to the line step.
    const int event = data.ReadInteger(value::FritzEventType);
    if (view.PrivateFunction()) {
        if (event == reRing) {
            view.SetPrivateLabel(QStringLiteral("<b>") + EscapeMiniHtml(data.ReadString(value::FritzLocalNumber))
                                 + QStringLiteral("</b> <IMG src=\"idx:1\"><b> ")
                                 + EscapeMiniHtml(data.ReadString(value::FritzRemoteNumber)));
        } else if (event == reDisconnect) {
            view.SetPrivateLabel({});
        }
    }
    // A ring or any unknown event returns false, so the caller may still treat the message as a
    // line event.
    if (event != reCall && event != reConnect && event != reDisconnect)
        return false;

    // A duration of one second or more wins over the event: a disconnect with 75 s shows "Beendet!
    // Gesprächsdauer 00:01:15"; a call with no duration sets an empty status.
    const qint32 duration = data.ReadInteger(value::FritzDuration);
    QString status;
    if (duration >= 1)
        status = QStringLiteral("Beendet! Gesprächsdauer ") + FormatCallDuration(duration);
    else if (event == reConnect)
        status = kPickUp;
    else if (event == reDisconnect)
        status = QStringLiteral("Getrennt");
    if (event == reDisconnect)
        view.UpdateDialState(false);
    else if (event == reConnect)
        view.UpdateDialState(true);
    // The dial state is updated before the timer restart and the status, which is the order the
    // tests record.
    view.RestartCheckTimer();
    view.SetStatus(status);
    return true;
}

void LineEvent(const TStreamStorage& data, ITapiView& view)
{
    // Unknown origin texts map to 3 and are dropped here, as are inbound, internal and the other
    // known origins.
    const int origin = TapiOriginIndex(data.ReadString(value::TAPIOriginStr));
    if (origin != kOriginOutbound && origin != kOriginExternal)
        return;
    const int event = data.ReadInteger(value::TAPIEvent);
    // Event 1 carries a state text; events 2 to 4 end the call; any other event changes nothing.
    if (event == 1) {
        view.RestartCheckTimer();
        const QString state = data.ReadString(value::TAPIStateText);
        if (state == u"CONNECTED") {
            view.SetStatus(kPickUp);
            // Unlike a router connect, a line CONNECTED passes false, which lets the view treat
            // the dial as done.
            view.UpdateDialState(false);
        } else if (state == u"PROCEEDING") {
            view.SetStatus(QStringLiteral("Verbindung im Aufbau <IMG src=\"idx:0\">"));
        } else if (state == u"IDLE") {
            view.UpdateDialState(false);
            view.SetStatus(QStringLiteral("Leerlauf"));
        } else if (state == u"DISCONNECTED") {
            view.UpdateDialState(false);
            view.SetStatus(QStringLiteral("Getrennt"));
        } else {
            // A state not listed is shown as it came, escaped, such as "BUSY<i>" as
            // "BUSY&lt;i&gt;".
            view.SetStatus(EscapeMiniHtml(state));
        }
    } else if (event >= 2 && event <= 4) {
        view.UpdateDialState(false);
        view.RestartCheckTimer();
        view.SetStatus(QStringLiteral("Beendet!"));
    }
}

} // namespace

// The match is case sensitive: "outbound" and combined texts count as UNKNOWN (3).
int TapiOriginIndex(const QString& origin)
{
    static const QStringList origins = {QStringLiteral("OUTBOUND"), QStringLiteral("INTERNAL"),
                                        QStringLiteral("EXTERNAL"), QStringLiteral("UNKNOWN"),
                                        QStringLiteral("UNAVAIL"),  QStringLiteral("CONFERENCE"),
                                        QStringLiteral("INBOUND")};
    const qsizetype index = origins.indexOf(origin);
    return index < 0 ? 3 : int(index);
}

QString FormatCallDuration(qint64 seconds)
{
    // Negative durations show as zero; hours never wrap into days, so 90061 s gives "25:01:01".
    seconds = std::max<qint64>(seconds, 0);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void DispatchServerMessage(const TStreamStorage& data, ITapiView& view)
{
    // The refresh happens before the command is looked at, so a notification that also asks to
    // show a number does both.
    if (data.ReadInteger(value::Dest) == hub::kDestCallNotification)
        view.RefreshCallList();
    const qint32 command = data.ReadInteger(value::Command);
    if (command == hub::command::CloseAll) {
        view.CloseAllSuitePrograms();
        return;
    }
    if (command == hub::command::ShowNumber) {
        // The number is trimmed, and a message without one still shows the window with an empty
        // field.
        view.ShowWithNumber(data.ReadString(value::Number).trimmed());
        return;
    }
    // Exists guards messages without router data, which skip straight to the line check.
    if (data.Exists(value::FritzData) && RouterEvent(data, view))
        return;
    if (command == hub::command::LineEvent)
        LineEvent(data, view);
}

} // namespace qn
