/*
 * Drives DispatchServerMessage with built messages and compares, in order, the calls a
 * RecordingView writes down. Router and Line build the two kinds of event message, and the cases
 * cover commands, router events with and without the private function, line states, origins and
 * durations.
 */
#include "phonedesk/servermessage.h"

#include "ipc/hubprotocol.h"
#include "ipc/streamstorage.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace qn;
namespace value = hub::value;

// Writes down every call as one line.
struct RecordingView : ITapiView {
    // Private function defaults to on, as the router ring cases need it to produce a label.
    bool privateFunction = true;
    QStringList calls;
    void RefreshCallList() override { calls << u"refresh"_qs; }
    void CloseAllSuitePrograms() override { calls << u"closeAll"_qs; }
    void ShowWithNumber(const QString& number) override { calls << u"show "_qs + number; }
    bool PrivateFunction() const override { return privateFunction; }
    void SetPrivateLabel(const QString& html) override { calls << u"private "_qs + html; }
    void SetStatus(const QString& html) override { calls << u"status "_qs + html; }
    // The boolean is written as a word so the expected lists read as the view's state.
    void UpdateDialState(bool connected) override { calls << (connected ? u"dial connected"_qs : u"dial idle"_qs); }
    void RestartCheckTimer() override { calls << u"timer"_qs; }
};

// FritzData is set so the dispatcher takes the router path; no command is written, so a router
// event that returns false stops there.
TStreamStorage Router(int event, int duration = 0)
{
    TStreamStorage data;
    data.WriteBoolean(value::FritzData, true);
    data.WriteInteger(value::FritzEventType, event);
    data.WriteInteger(value::FritzDuration, duration);
    data.WriteString(value::FritzLocalNumber, u"98765"_qs);
    // The remote number holds markup and an ampersand so the ring case can prove it is escaped
    // while the local number is not changed.
    data.WriteString(value::FritzRemoteNumber, u"<b>030&1"_qs);
    return data;
}

// The origin defaults to OUTBOUND, one of the two origins the line step accepts.
TStreamStorage Line(int event, const QString& state, const QString& origin = u"OUTBOUND"_qs)
{
    TStreamStorage data;
    data.WriteInteger(value::Command, hub::command::LineEvent);
    data.WriteInteger(value::TAPIEvent, event);
    data.WriteString(value::TAPIStateText, state);
    data.WriteString(value::TAPIOriginStr, origin);
    return data;
}

TEST(DispatchServerMessage, ActsOnEachKindOfMessage)
{
    TStreamStorage notification;
    notification.WriteInteger(value::Dest, 8000);
    notification.WriteInteger(value::Command, 13);
    // The blanks around the number check the trim before ShowWithNumber.
    notification.WriteString(value::Number, u" 0301234 "_qs);
    TStreamStorage closeAll;
    closeAll.WriteInteger(value::Command, 14);
    // No Number value is written, so the show call gets an empty text.
    TStreamStorage emptyShow;
    emptyShow.WriteInteger(value::Command, 13);

    const QString pickUp = u"Bitte Hörer abnehmen.. <IMG src=\"idx:0\">"_qs;
    // Expected call lists hold the exact order of view calls; an empty list means the message must
    // not touch the view.
    const struct {
        const char* name;
        TStreamStorage data;
        bool privateFunction;
        QStringList calls;
    } cases[] = {
        {"notification with show", notification, true, {u"refresh"_qs, u"show 0301234"_qs}},
        {"close all", closeAll, true, {u"closeAll"_qs}},
        {"show without number", emptyShow, true, {u"show "_qs}},
        {"nothing known", TStreamStorage(), true, {}},
        {"router disconnect with duration", Router(4, 75), true,
         {u"private "_qs, u"dial idle"_qs, u"timer"_qs, u"status Beendet! Gesprächsdauer 00:01:15"_qs}},
        {"router disconnect", Router(4), false, {u"dial idle"_qs, u"timer"_qs, u"status Getrennt"_qs}},
        {"router call", Router(1), true, {u"timer"_qs, u"status "_qs}},
        {"router connect", Router(3), true, {u"dial connected"_qs, u"timer"_qs, u"status "_qs + pickUp}},
        {"router ring, escaped", Router(2), true,
         {u"private <b>98765</b> <IMG src=\"idx:1\"><b> &lt;b&gt;030&amp;1"_qs}},
        {"router ring, private off", Router(2), false, {}},
        {"router call of more than a day", Router(1, 90061), true,
         {u"timer"_qs, u"status Beendet! Gesprächsdauer 25:01:01"_qs}},
        {"line connected", Line(1, u"CONNECTED"_qs), true, {u"timer"_qs, u"status "_qs + pickUp, u"dial idle"_qs}},
        {"line proceeding", Line(1, u"PROCEEDING"_qs, u"EXTERNAL"_qs), true,
         {u"timer"_qs, u"status Verbindung im Aufbau <IMG src=\"idx:0\">"_qs}},
        {"line idle", Line(1, u"IDLE"_qs), true, {u"timer"_qs, u"dial idle"_qs, u"status Leerlauf"_qs}},
        {"line disconnected", Line(1, u"DISCONNECTED"_qs), true,
         {u"timer"_qs, u"dial idle"_qs, u"status Getrennt"_qs}},
        {"line other state, escaped", Line(1, u"BUSY<i>"_qs), true, {u"timer"_qs, u"status BUSY&lt;i&gt;"_qs}},
        {"line end", Line(4, u"Kein Kanal verfügbar"_qs), true,
         {u"dial idle"_qs, u"timer"_qs, u"status Beendet!"_qs}},
        {"line other event", Line(7, u"IDLE"_qs), true, {}},
        {"inbound ignored", Line(1, u"IDLE"_qs, u"INBOUND"_qs), true, {}},
        {"unknown origin ignored", Line(1, u"IDLE"_qs, u"OUTBOUND INBOUND"_qs), true, {}},
    };
    // A fresh view per case keeps calls from one case out of the next.
    for (const auto& c : cases) {
        RecordingView view;
        view.privateFunction = c.privateFunction;
        DispatchServerMessage(c.data, view);
        EXPECT_EQ(view.calls, c.calls) << c.name << ": " << view.calls.join(u" | "_qs).toStdString();
    }
}

TEST(DispatchServerMessage, OriginsAndDurations)
{
    // Unknown or differently cased origins map to 3; INBOUND is the last index, 6.
    EXPECT_EQ(TapiOriginIndex(u"OUTBOUND"_qs), 0);
    EXPECT_EQ(TapiOriginIndex(u"INBOUND"_qs), 6);
    EXPECT_EQ(TapiOriginIndex(u"outbound"_qs), 3);
    // 86399 is the last second of a day; 2 days show as 48 hours, not a day count.
    EXPECT_EQ(FormatCallDuration(0), u"00:00:00"_qs);
    EXPECT_EQ(FormatCallDuration(86399), u"23:59:59"_qs);
    EXPECT_EQ(FormatCallDuration(86400 * 2), u"48:00:00"_qs);
}

} // namespace
