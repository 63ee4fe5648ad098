/*
 * Tests drive TSetupFrm through a RecordingHub whose HubState the test keeps, so every command the
 * window sends can be read back and every reply can be delivered through the handler the window
 * installed. The fixture shows the form and waits for its first request. Answer replies under that
 * request's id, and Apply clicks "Übernehmen" and returns the values of the message it sent.
 * BoxRecorder answers each message box at once and keeps its text, so failures can be checked
 * without a modal wait.
 */
#include "tools/linesetup/setupfrm.h"

#include "linehub/accounts.h"
#include "tests/support/lookprobe.h"
#include "tests/support/tempenv.h"
#include "tools/linesetup/checkcombobox.h"
#include "tools/linesetup/fritzsetup.h"
#include "tools/linesetup/mandantlist.h"
#include "tools/linesetup/testing/recordinghub.h"
#include "uikit/widgets/htmllabel.h"
#include "ipc/hubprotocol.h"
#include "uikit/screens/formplacement.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace qn;
namespace value = hub::value;
namespace command = hub::command;

// linehub's Command 10 reply with the values the tests vary.
TStreamStorage Reply(const QString& mask, const QString& all = {}, const QString& respected = {},
                     qint32 commandNumber = command::Settings)
{
    TStreamStorage data;
    TAccounts accounts;
    // One default account, so the accounts block read back after an account edit holds exactly one
    // entry.
    accounts.EnsureDefaultAccount();
    data.WriteStream(value::Accounts, accounts.SaveToStream());
    data.WriteString(value::DeviceList, u"TAPI 1\r\nISDN"_qs);
    data.WriteString(value::AllMandants, all);
    data.WriteString(value::Mandants, respected);
    data.WriteString(value::CronMask, mask);
    data.WriteString(value::LastUpdate, u"13.12.2026 08:00:00<br>C:\\Büro <M&1>\\"_qs);
    data.WriteBoolean(value::UseFritzAsInline, true);
    data.WriteInteger(value::FritzPort, 2000);
    data.WriteString(value::FritzHost, u"127.0.0.1"_qs);
    data.WriteString(value::FritzMSN, u"301,302"_qs);
    data.WriteString(value::ExtraSet, u"30=Keller=J\r\n0900*=Nein=N"_qs);
    // The command number decides whether the form takes the stream as its settings. The first test
    // passes command::LineEvent here to build a message that must be ignored even under the right
    // id.
    data.WriteInteger(value::Command, commandNumber);
    return data;
}

struct SetupForm : ::testing::Test {
    // Members are destroyed in reverse order, so the form goes first and the temporary folder, the
    // hub state and the box hook all outlive it.
    test::TempEnv env;
    // Shared because the options, and the RecordingHub with them, move into the form; the test
    // keeps reading the same state through this pointer.
    std::shared_ptr<test::HubState> hub = std::make_shared<test::HubState>();
    test::BoxRecorder boxes;
    std::unique_ptr<TSetupFrm> form;

    SetupForm()
    {
        TSetupFormOptions options;
        options.hub = std::make_unique<test::RecordingHub>(hub);
        options.accountsFile = env.path(u"client/TAPI/Setup/accounts_qn_tapi.txt"_qs);
        options.mediaFolder = env.path(u"temp/"_qs);
        form = std::make_unique<TSetupFrm>(std::move(options));
        form->show();
        // The request goes once the window shows.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !hub->sent.empty(); }, 2000));
    }

    // The first message sent is the settings request; a reply fills the window only under this id.
    qint32 RequestId() const { return hub->sent.at(0).requestId; }
    void Answer(const TStreamStorage& data) { hub->deliver(data, RequestId()); }
    // Controls are found by object name, the same names the look entries and the original form
    // use.
    TCheckComboBox* Hours() const { return form->findChild<TCheckComboBox*>(u"DCListCron"_qs); }
    TCheckComboBox* Mandants() const { return form->findChild<TCheckComboBox*>(u"DCListMandants"_qs); }
    QPushButton* Button(const char* name) const { return form->findChild<QPushButton*>(QLatin1String(name)); }
    // "Übernehmen": the values of the Command 10 it sent.
    TStreamStorage Apply()
    {
        const size_t before = hub->sent.size();
        Button("FOK")->click();
        // Exactly one new message per click, sent as command::Settings with request id 0 rather
        // than the request's id.
        EXPECT_EQ(hub->sent.size(), before + 1);
        EXPECT_EQ(hub->sent.back().command, command::Settings);
        EXPECT_EQ(hub->sent.back().requestId, 0);
        return hub->sent.back().values;
    }
};

TEST_F(SetupForm, ShowingAsksForTheSettingsAndOnlyTheMatchingReplyFills)
{
    EXPECT_EQ(MainForm(), form.get()); // placement and dialog parents go by it
    ASSERT_EQ(hub->sent.size(), 1u);
    EXPECT_EQ(hub->sent[0].command, command::RequestSettings);
    EXPECT_NE(RequestId(), 0);
    // Before a reply, every control that needs linehub's settings is disabled, while "Abbruch"
    // (FlatButton1) stays usable.
    for (const char* name : {"FOK", "FTAPI", "FlatSpeedButton1", "FlatSpeedButton2"})
        EXPECT_FALSE(Button(name)->isEnabled()) << name;
    EXPECT_TRUE(Button("FlatButton1")->isEnabled());

    // Another program's reply, and a message under our id that is no Command 10.
    hub->deliver(Reply(u"0 0 8 * * *"_qs), RequestId() + 1);
    hub->deliver(Reply(u"0 0 8 * * *"_qs, {}, {}, command::LineEvent), RequestId());
    EXPECT_FALSE(form->HasSettings());
    EXPECT_FALSE(Button("FlatSpeedButton2")->isEnabled());

    Answer(Reply(u"0 0 8 * * *"_qs));
    EXPECT_TRUE(form->HasSettings());
    for (const char* name : {"FOK", "FTAPI", "FlatSpeedButton1", "FlatSpeedButton2"})
        EXPECT_TRUE(Button(name)->isEnabled()) << name;
    // The router values come from the reply's port, host, inline flag and MSN keys.
    EXPECT_EQ(form->Fritz(), (TFritzRc {2000, u"127.0.0.1"_qs, true, u"301,302"_qs}));
}

TEST_F(SetupForm, HourItemsFollowTheMaskAndTheSentMaskIsWhatTheListShows)
{
    // Only the hour field of a received mask is read; the mask sent is rebuilt as "0 0 <ticked
    // hours> * * *". Traced: "0 30 8 * * 1-5" ticks 8 and sends "0 0 8 * * *", dropping the minute
    // and weekdays. In "7,25,x" only 7 is an hour from 0 to 23. Unticking it leaves an empty field
    // between two spaces. Toggling 23 then 0 sends "0,23", in hour order.
    const struct {
        QString received;
        QList<int> ticked;  // hours ticked after the fill
        QList<int> toggles; // hours the user clicks
        QString sent;
    } cases[] = {
        {u"0 0 1,8,10,12,14,16,18,20,22 * * *"_qs, {1, 8, 10, 12, 14, 16, 18, 20, 22}, {},
         u"0 0 1,8,10,12,14,16,18,20,22 * * *"_qs},
        {u"0 30 8 * * 1-5"_qs, {8}, {}, u"0 0 8 * * *"_qs},
        {u"0 30 8 * * 1-5"_qs, {8}, {9}, u"0 0 8,9 * * *"_qs},
        {u"0 0 7,25,x * * *"_qs, {7}, {}, u"0 0 7 * * *"_qs},
        {u"0 0 7,25,x * * *"_qs, {7}, {7}, u"0 0  * * *"_qs},
        {QString(), {}, {23, 0}, u"0 0 0,23 * * *"_qs},
    };
    // Every case answers the same form again, so each fill must clear the previous case's ticks.
    // Apply hides the window, but later replies still fill it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.received.toStdString() + " toggles " + std::to_string(c.toggles.size()));
        Answer(Reply(c.received));
        // One item per hour, labelled from "00 Uhr" to "23 Uhr".
        ASSERT_EQ(Hours()->Items().size(), 24);
        EXPECT_EQ(Hours()->Items().front(), u"00 Uhr"_qs);
        EXPECT_EQ(Hours()->Items().back(), u"23 Uhr"_qs);
        QList<int> ticked;
        for (int hour = 0; hour < 24; ++hour) {
            if (Hours()->Ticks().at(hour))
                ticked.append(hour);
        }
        EXPECT_EQ(ticked, c.ticked);
        for (int hour : c.toggles)
            Hours()->Toggle(hour);
        EXPECT_EQ(Apply().ReadString(value::CronMask), c.sent);
    }
}

TEST_F(SetupForm, MandantTicksAndWhatIsSent)
{
    // The mandant lists are separated by CR LF; the respected list names "MDT:Weg", which is
    // missing from the full list.
    const QString all = u"C:\\Office\\M1\\\r\nC:\\Office\\M2\\\r\nMDT:Drei"_qs;
    Answer(Reply(u"0 0 8 * * *"_qs, all, u"C:\\Office\\M2\\\r\nMDT:Weg"_qs));
    EXPECT_EQ(Mandants()->Items(), (QStringList {u"C:\\Office\\M1\\"_qs, u"C:\\Office\\M2\\"_qs, u"MDT:Drei"_qs}));
    EXPECT_EQ(Mandants()->Ticks(), (QList<bool> {false, true, false}));
    // Untouched: sent as received, the unknown mandant included; a change drops it.
    EXPECT_EQ(Apply().ReadString(value::Mandants), u"C:\\Office\\M2\\\r\nMDT:Weg"_qs);
    // Ticking the third item rebuilds the sent list from the ticks in list order, so "MDT:Weg" is
    // lost and "MDT:Drei" follows M2.
    Mandants()->Toggle(2);
    EXPECT_EQ(Apply().ReadString(value::Mandants), u"C:\\Office\\M2\\\r\nMDT:Drei"_qs);
}

TEST_F(SetupForm, TakeOverSendsTheSettingsAndTheAccountsOnlyWhenEdited)
{
    Answer(Reply(u"0 0 8 * * *"_qs));
    TStreamStorage sent = Apply();
    EXPECT_FALSE(sent.Exists(value::Accounts));
    EXPECT_EQ(sent.ReadString(value::ExtraSet), u"30=Keller=J\r\n0900*=Nein=N"_qs);
    EXPECT_TRUE(sent.ReadBoolean(value::UseFritzAsInline));
    EXPECT_EQ(sent.ReadInteger(value::FritzPort), 2000);
    EXPECT_EQ(sent.ReadString(value::FritzHost), u"127.0.0.1"_qs);
    EXPECT_EQ(sent.ReadString(value::FritzMSN), u"301,302"_qs);
    // A successful take-over closes the window.
    EXPECT_FALSE(form->isVisible());

    // An edited account goes along as the whole accounts block.
    form->show();
    Answer(Reply(u"0 0 8 * * *"_qs));
    // The account button opens a child dialog named AccountSubSetup. Accepting it marks the
    // account as edited, so the next take-over carries the accounts block.
    form->findChild<QPushButton*>(u"FTAPI"_qs)->click();
    auto* dialog = form->findChild<QDialog*>(u"AccountSubSetup"_qs);
    ASSERT_NE(dialog, nullptr);
    dialog->accept();
    EXPECT_TRUE(form->AccountEdited());
    sent = Apply();
    ASSERT_TRUE(sent.Exists(value::Accounts));
    TAccounts accounts;
    accounts.LoadFromStream(sent.ReadStream(value::Accounts));
    ASSERT_EQ(accounts.GetCount(), 1);
    EXPECT_EQ(accounts.GetAccount(0).AccountName(), QString());
}

TEST_F(SetupForm, AFailedSendKeepsTheWindowOpenAndSaysSo)
{
    Answer(Reply(u"0 0 8 * * *"_qs));
    // With the hub down, RecordingHub::Send returns false and records nothing.
    hub->up = false;
    Button("FOK")->click();
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith(u"Die Einstellungen konnten nicht an den Server übergeben werden."_qs));

    // The first rebuild request fails while the hub is down and the second succeeds. Each shows a
    // box, so after the failed take-over there are three texts in all.
    form->RequestDatabaseRebuild();
    hub->up = true;
    form->RequestDatabaseRebuild();
    EXPECT_EQ(hub->sent.back().command, command::RebuildCallerNames);
    ASSERT_EQ(boxes.texts.size(), 3);
    EXPECT_EQ(boxes.texts[1], u"Der Neuaufbau der Datenbank konnte nicht beim Server angestoßen werden."_qs);
    EXPECT_EQ(boxes.texts[2], u"Neuaufbau der Datenbank wurde angestoßen.<br>Der Vorgang wird im Hintergrund ausgeführt."_qs);
}

TEST_F(SetupForm, CancelAndEscapeSendNothing)
{
    Answer(Reply(u"0 0 8 * * *"_qs));
    // Both cancel paths hide the window; the count stays at the one settings request.
    Button("FlatButton1")->click();
    EXPECT_FALSE(form->isVisible());
    form->show();
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(hub->sent.size(), 1u);
}

TEST(SetupLook, TheLookReachesTheFormsTheirLabelsFieldsAndFlatButtons)
{
    test::TempEnv env;
    // Look entries are matched by class name, or by class and object name as in
    // TFritzSetup.DC_HOST.
    test::TLookProbe look("TSetupFrm<>Color=clWhite<>Font.Name=Verdana\r\n"
                          "TFlatButton<>Color=clRed\r\n"
                          "TFlatSpeedButton<>Color=clLime<>Font.Size=12\r\n"
                          "TLabel<>Font.Color=clMaroon\r\n"
                          "TVZHTM<>Font.Color=clNavy\r\n"
                          "TFritzSetup.DC_HOST<>Color=clYellow\r\n");
    TSetupFormOptions options;
    options.hub = std::make_unique<test::RecordingHub>(std::make_shared<test::HubState>());
    options.accountsFile = env.path(u"accounts_qn_tapi.txt"_qs);
    options.mediaFolder = env.path(u"temp/"_qs);
    TSetupFrm form(std::move(options));
    auto button = [&form](const char* name) { return form.findChild<QPushButton*>(QLatin1StringView(name)); };
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(255, 255, 255));
    EXPECT_EQ(form.font().family(), u"Verdana"_qs);
    EXPECT_EQ(button("FlatButton1")->palette().color(QPalette::Button), QColor(255, 0, 0));
    EXPECT_EQ(button("FlatSpeedButton1")->palette().color(QPalette::Button), QColor(0, 255, 0));
    EXPECT_EQ(button("FlatSpeedButton2")->font().pointSize(), 12);
    // FOK does not take the TFlatButton entry, although FlatButton1 does.
    EXPECT_NE(button("FOK")->palette().color(QPalette::Button), QColor(255, 0, 0));
    int labels = 0;
    for (QLabel* label : form.findChildren<QLabel*>()) {
        if (label->text().endsWith(u':')) {
            ++labels;
            EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0x80, 0, 0)) << label->text().toStdString();
        }
    }
    // Exactly two labels end in a colon, and both take the TLabel colour.
    EXPECT_EQ(labels, 2);
    auto* mandants = form.findChild<THtmlLabel*>(u"HTMLabel2"_qs);
    ASSERT_NE(mandants, nullptr);
    // The mandant header follows the TVZHTM entry, read back as a TColor.
    EXPECT_EQ(mandants->FontColor(), TColor(0x800000));

    // A router dialog with the form as parent takes both its object-scoped entry and the flat
    // speed button entry.
    TFritzSetup router(TFritzRc{}, &form);
    EXPECT_EQ(router.findChild<QLineEdit*>(u"DC_HOST"_qs)->palette().color(QPalette::Base), QColor(255, 255, 0));
    EXPECT_EQ(router.findChild<QPushButton*>(u"FlatSpeedButton2"_qs)->palette().color(QPalette::Button), QColor(0, 255, 0));
}

TEST(SetupTexts, LastUpdateShowsLinehubsTextAsText)
{
    // Without text, a fixed notice is shown. Otherwise the text gets a prefix, "<BR>" becomes
    // "<br>", and the other "<", "&" and ">" are escaped, so linehub's text shows as plain text.
    EXPECT_EQ(LastUpdateBoxText({}), u"Noch keine Datenbank automatisch aufgebaut"_qs);
    EXPECT_EQ(LastUpdateBoxText(u"13.12.2026 08:00:00<BR>C:\\Büro <M&1>\\"_qs),
              u"Letztes automatisches Update am 13.12.2026 08:00:00<br>C:\\Büro &lt;M&amp;1&gt;\\"_qs);
}

} // namespace
