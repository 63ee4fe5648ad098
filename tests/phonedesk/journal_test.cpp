// The call journal with real programs: linehub with a fake router files each ring as a call,
// and the telephony window in this process shows it in its journal through its own datagate.
#include "linehub/calls/localsetup.h"
#include "linehub/testing/fakerouter.h"
#include "phonedesk/databinding/datasetrowsview.h"
#include "phonedesk/hublink.h"
#include "phonedesk/journal/callview.h"
#include "phonedesk/journal/suggestcombobox.h"
#include "phonedesk/tapiclient2.h"
#include "phonedesk/journal/journalquery.h"
#include "datagate/engine/adsstatement.h"
#include "datagate/services/serverfolders.h"
#include "foundation/text/datetime.h"
#include "tests/support/datagatepid.h"
#include "tests/support/datagateprogram.h"
#include "tests/support/fakeclock.h"
#include "tests/support/heldprocess.h"
#include "tests/support/journaltable.h"
#include "tests/support/messagetabledb.h"
#include "tests/support/programprocesses.h"
#include "tests/support/tempenv.h"
#include "ipc/hubprotocol.h"
#include "ipc/messageclient.h"
#include "dataclient/pagemwquery.h"

#include <QDateTime>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace qn;

struct TCallRow {
    const char* from;
    const char* name;
    int type;
    TDateTime date;
};

// The calls (and one other message) in the inbox's message table, as linehub files them.
void FileCalls(std::initializer_list<TCallRow> rows)
{
    TServerFolders folders;
    folders.LoadInstanceSettings();
    TAdsConnection connection;
    connection.SetConnectPath(folders.MapServerPath(u"ALL:\\email\\inbox\\"_qs, true));
    connection.Connect();
    test::CreateMessageTable(connection);
    TAdsStatement insert(connection.Handle(),
                         u"INSERT INTO msgsys_g001 (__UID__, DATE, MSGSUBJECT, MSGFROM, MSGTYPE, ANAME) VALUES (?, ?, ?, ?, ?, ?)"_qs);
    int uid = 0;
    for (const TCallRow& row : rows) {
        insert.BindAll({QString::number(++uid).rightJustified(32, u'0'), row.date, u"Anruf"_qs,
                        QString::fromUtf8(row.from), row.type, QString::fromUtf8(row.name)});
        insert.Exec();
    }
}

// The numbers the journal lists, sorted.
QStringList ListedNumbers(TCallView& journal)
{
    QStringList numbers;
    TPageMWQuery& query = journal.Query();
    for (query.First(); !query.Eof(); query.Next())
        numbers.append(query.FieldByName(u"MSGFROM"_qs).AsString());
    numbers.sort();
    return numbers;
}

// The window's hub link, counting the call notifications it passes on to the window.
class TWatchedHubLink : public IHubLink {
public:
    explicit TWatchedHubLink(std::unique_ptr<IHubLink> link) : m_link(std::move(link)) {}

    bool IsRegistered() const override { return m_link->IsRegistered(); }
    bool TryRegister() override { return m_link->TryRegister(); }
    void Send(qint32 command, qint32 requestNumber, const TStreamStorage& values) override
    {
        m_link->Send(command, requestNumber, values);
    }
    void SetOnMessage(TOnMessage handler) override
    {
        if (!handler)
            return m_link->SetOnMessage({});
        m_link->SetOnMessage([this, handler = std::move(handler)](const TStreamStorage& data) {
            if (data.ReadInteger(hub::value::Dest) == hub::kDestCallNotification)
                ++callNotifications;
            handler(data);
        });
    }

    int callNotifications = 0;

private:
    std::unique_ptr<IHubLink> m_link;
};

// Rings from a fake router through a real linehub, and the journal of a telephony window beside
// it, which reads the calls through a datagate of its own.
class PhonedeskJournalRings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(router.Listen());
        TLocalSetup setup(env.path(u"documents/QN-ClientRoot/default/"_qs));
        setup.UseFritzAsInline = true;
        setup.FritzHost = u"127.0.0.1"_qs;
        setup.FritzPort = router.Port();
        ASSERT_TRUE(setup.Save());
        programs.Start(u"linehub"_qs, {},
                       {u"QN_ROUTER_RETRY_MS=20"_qs, u"QN_START_NOTIFIER=0"_qs, u"QN_CALLER_NAME_WAIT_MS=200"_qs,
                        u"QN_LOOKUP_TIMEOUT_MS=600"_qs},
                       QProcess::ForwardedErrorChannel);
        ASSERT_TRUE(router.WaitForClient(20000));

        ASSERT_TRUE(datagate.connect());
        THubClientOptions patient;
        patient.registerTries = 200;
        patient.retryDelayMs = 50;
        auto link = std::make_unique<TWatchedHubLink>(MakeHubClientLink(std::make_unique<TMessageClient>(patient)));
        hub = link.get();
        TTapiClientOptions options;
        options.hub = std::move(link);
        options.useTray = false;
        options.dataConnection = &datagate.io;
        window = std::make_unique<TTapiClient2>(std::move(options));
        window->show();
        ASSERT_TRUE(Journal().IsOpen());
    }

    TCallView& Journal() { return *window->Journal(); }
    QString FirstRow() { return Journal().Tree()->RowsModel().CellText(0, 1); }

    test::TempEnv env;
    test::TFakeRouter router;
    test::ProgramProcesses programs;
    test::TDatagateProgram datagate;
    TWatchedHubLink* hub = nullptr;
    std::unique_ptr<TTapiClient2> window;
};

TEST_F(PhonedeskJournalRings, RingsFromTheRouterAppearInTheJournalWithTheCurrentCallKept)
{
    TCallView& journal = Journal();
    ASSERT_TRUE(router.Send("14.12.26 10:00:00;RING;0;030111222;98765;SIP0;\r\n"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return journal.CountText() == u"Ein Anruf"_qs; }, 20000))
        << journal.CountText().toStdString();
    EXPECT_TRUE(FirstRow().contains(u"030111 222"_qs)) << FirstRow().toStdString();
    const QString firstId = journal.CurrentField(u"ID"_qs);

    // The journal orders calls by their second, calls of one second as they were filed: the
    // second call comes in a later second than the first, which was filed by now.
    const qint64 firstSecond = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QDateTime::currentSecsSinceEpoch() > firstSecond; }, 2000));
    ASSERT_TRUE(router.Send("14.12.26 10:01:00;RING;1;0409876;98765;SIP0;\r\n"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return journal.CountText() == u"2 Anrufe"_qs; }, 20000))
        << journal.CountText().toStdString();
    EXPECT_TRUE(FirstRow().contains(u"040987 6"_qs)) << FirstRow().toStdString();
    // The call that was current stays current, now one row further down.
    EXPECT_EQ(journal.CurrentField(u"ID"_qs), firstId);
    EXPECT_EQ(journal.Tree()->CurrentRow(), 1);
}

// linehub's datagate hangs (a busy data server): the call is announced with its number before
// its row is stored, and the journal, which found nothing then, shows it once the row is stored.
TEST_F(PhonedeskJournalRings, ACallAnnouncedBeforeItsRowIsStoredAppearsOnceItIs)
{
    const QString runtime = env.path(u"runtime"_qs);
    qint64 linehubsDatagate = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (linehubsDatagate = test::DatagateOf(runtime, datagate.io.SessionId())) != 0; }, 30000));
    {
        test::THeldProcess held(static_cast<pid_t>(linehubsDatagate), 5000);
        ASSERT_TRUE(held.Held());
        ASSERT_TRUE(router.Send("14.12.26 10:00:00;RING;0;030111222;98765;SIP0;\r\n"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return hub->callNotifications == 1; }, 20000));
        // Held while the journal reads its calls for the notification.
        QTest::qWait(1500);
        EXPECT_EQ(Journal().CountText(), u"Keine Anrufe"_qs);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return Journal().CountText() == u"Ein Anruf"_qs; }, 20000))
        << Journal().CountText().toStdString();
    EXPECT_TRUE(FirstRow().contains(u"030111 222"_qs)) << FirstRow().toStdString();
}

// A journal of more calls than a view reads whole, made before the engine kept counts: the
// count of all calls through a real datagate, and again after another writer of the file filed
// and removed messages.
TEST(PhonedeskJournal, TheCountOfAllCallsFollowsWhatAnotherWriterFiles)
{
    test::TempEnv env;
    TAdsConnection writer;
    writer.SetConnectPath(test::CreateJournal(JournalMandant(), 1300));
    writer.Connect();
    writer.Execute(u"UPDATE msgsys_g001 SET MSGTYPE = 1 WHERE ID % 10 = 0"_qs);

    test::TDatagateProgram datagate;
    ASSERT_TRUE(datagate.connect());
    TCallViewOptions options;
    options.io = &datagate.io;
    options.clientRoot = env.path(u"documents/QN-ClientRoot/default/"_qs);
    TCallView journal(options);
    journal.resize(500, 400);
    journal.OpenCallList(false);
    ASSERT_TRUE(journal.IsOpen());
    const auto showAllCalls = [&] {
        journal.SelectFilter(TJournalFilter::Today);
        journal.SearchField()->setText({});
        journal.SearchCalls();
        return journal.CountText();
    };
    EXPECT_EQ(showAllCalls().toStdString(), "1.170 Anrufe") << journal.Query().LastError().toStdString();

    const TDateTime now = EncodeDate(2027, 1, 1);
    writer.Execute(u"INSERT INTO msgsys_g001(MSGTYPE, MSGFROM, DATE) VALUES(2, '030111', ?), (2, '030222', ?), "
                   "(1, '030333', ?)"_qs,
                   {now, now, now});
    writer.Execute(u"DELETE FROM msgsys_g001 WHERE ID = 5"_qs);
    writer.Execute(u"UPDATE msgsys_g001 SET MSGTYPE = 2 WHERE ID = 10"_qs);
    EXPECT_EQ(showAllCalls().toStdString(), "1.172 Anrufe") << journal.Query().LastError().toStdString();
    EXPECT_EQ(writer.QueryValue(u"SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name LIKE 'qn_rows$%'"_qs),
              1);
}

TEST(PhonedeskJournal, DateFiltersAndSearchesFindTheirCallsThroughDatagate)
{
    test::TempEnv env;
    const auto at = [](int day, int hour, int minute, int second) { return EncodeDateTime(2026, 12, day, hour, minute, second, 0); };
    FileCalls({
        {"030111", "O'Brien", 2, at(15, 23, 59, 59)},  // Tuesday
        {"040999", "Schulz", 1, at(16, 10, 0, 0)},     // not a call
        {"030555", "Müller", 2, at(16, 0, 0, 0)},      // Wednesday
        {"050111", "Meier", 2, at(12, 23, 59, 59)},    // Saturday of the week before
        {"050222", "Lange", 2, at(13, 0, 0, 0)},       // Sunday
        {"050333", "Vogel", 2, at(19, 23, 59, 59)},    // Saturday
        {"050444", "Fink", 2, at(20, 0, 0, 0)},        // Sunday of the week after
    });
    test::TDatagateProgram datagate;
    ASSERT_TRUE(datagate.connect());
    test::TFakeClock clock;
    TCallViewOptions options;
    options.io = &datagate.io;
    options.clock = &clock;
    options.clientRoot = env.path(u"documents/QN-ClientRoot/default/"_qs);
    TCallView journal(options);
    journal.OpenCallList(false);

    using F = TJournalFilter;
    const QStringList thisWeek{u"030111"_qs, u"030555"_qs, u"050222"_qs, u"050333"_qs};
    const struct {
        QDateTime now;
        F filter;
        QStringList numbers;
    } cases[] = {
        {{{2026, 12, 16}, {8, 0}}, F::Today, {u"030555"_qs}},
        {{{2026, 12, 16}, {8, 0}}, F::Yesterday, {u"030111"_qs}},
        {{{2026, 12, 16}, {8, 0}}, F::DayBeforeYesterday, {}},
        {{{2026, 12, 16}, {8, 0}}, F::ThisWeek, thisWeek},
        {{{2026, 12, 16}, {8, 0}}, F::LastWeek, {u"050111"_qs}},
        {{{2026, 12, 13}, {0, 0}}, F::Today, {u"050222"_qs}},
        {{{2026, 12, 13}, {0, 0}}, F::Yesterday, {u"050111"_qs}},
        {{{2026, 12, 13}, {0, 0}}, F::ThisWeek, thisWeek},
        {{{2026, 12, 19}, {23, 59, 59}}, F::Today, {u"050333"_qs}},
        {{{2026, 12, 19}, {23, 59, 59}}, F::ThisWeek, thisWeek},
        {{{2026, 12, 20}, {12, 0}}, F::LastWeek, thisWeek},
    };
    for (const auto& c : cases) {
        clock.SetLocalTime(c.now);
        journal.SelectFilter(c.filter);
        const std::string label = c.now.toString(Qt::ISODate).toStdString() + " " + std::to_string(int(c.filter));
        EXPECT_EQ(ListedNumbers(journal), c.numbers) << label;
        EXPECT_EQ(journal.CountText(), CallCountText(c.numbers.size())) << label;
    }

    const struct {
        QString text;
        QStringList numbers;
    } searches[] = {
        {u"O'Brien"_qs, {u"030111"_qs}},
        {u"x') OR MSGTYPE<>2 OR contains(*,'y"_qs, {}},
        {u"Schulz"_qs, {}},
        {u"0501"_qs, {u"050111"_qs}},
    };
    for (const auto& search : searches) {
        journal.SearchField()->setText(search.text);
        journal.SearchCalls();
        EXPECT_EQ(journal.Filter(), F::Search);
        EXPECT_EQ(ListedNumbers(journal), search.numbers) << search.text.toStdString();
        EXPECT_EQ(journal.CountText(), CallCountText(search.numbers.size())) << search.text.toStdString();
    }
}

// The journal over a real datagate on a day of 1200 calls, the newest first, and a connection
// of another program on its folder that files and removes calls (linehub filing a call).
struct BusyDay {
    BusyDay()
    {
        writer.SetConnectPath(test::CreateJournal(JournalMandant(), kCalls));
        writer.Connect();
        clock.SetLocalTime(QDateTime(QDate(2026, 1, 1), QTime(22, 0)));
        options.io = &datagate.io;
        options.clock = &clock;
        options.clientRoot = env.path(u"documents/QN-ClientRoot/default/"_qs);
        options.refreshDelayMs = 10;
    }
    bool open()
    {
        if (!datagate.connect())
            return false;
        journal = std::make_unique<TCallView>(options);
        journal->resize(500, 400);
        journal->show();
        journal->OpenCallList(false);
        Settle();
        return journal->IsOpen() && journal->Tree()->RowsModel().rowCount() == kCalls;
    }
    TDataSetRowsView& list() const { return *journal->Tree(); }
    // The ID of the call in a row (0: none).
    int idAt(int row) const
    {
        const auto data = list().RowsModel().Row(row, true);
        return data == nullptr ? 0 : data->Values.value(journal->Query().FieldByName(u"ID"_qs).Index()).toInt();
    }
    QList<int> selectedIds() const
    {
        QList<int> ids;
        for (int row = 0; row < list().RowsModel().rowCount(); ++row) {
            if (list().IsRowSelected(row))
                ids.append(idAt(row));
        }
        return ids;
    }
    // The user picks a call (and the two after it with Shift+Down), then drags the scroll bar.
    void standAt(int top, int current, bool threeSelected)
    {
        list().SetCurrentRow(current);
        if (threeSelected) {
            QTest::keyClick(&list(), Qt::Key_Down, Qt::ShiftModifier);
            QTest::keyClick(&list(), Qt::Key_Down, Qt::ShiftModifier);
        }
        list().verticalScrollBar()->setValue(top);
        Settle();
    }
    void fileNewestCall()
    {
        writer.Execute(u"INSERT INTO msgsys_g001 (__UID__, DATE, MSGSUBJECT, MSGFROM, MSGTYPE, ANAME) "
                       "VALUES (?, ?, 'Anruf', '0309999999', 2, 'Neu')"_qs,
                       {u"f"_qs.repeated(32), EncodeDateTime(2026, 1, 1, 21, 0, 0, 0)});
    }
    // What a call notification starts, until it has run.
    bool notify()
    {
        const int before = journal->QueriesRun();
        journal->RefreshCallList();
        const bool ran = QTest::qWaitFor([&] { return journal->QueriesRun() > before; }, 10000);
        Settle();
        return ran;
    }
    // Painted, and whatever the paint started has run.
    void Settle()
    {
        for (int i = 0; i < 3; ++i) {
            (void)list().grab();
            QCoreApplication::processEvents();
        }
    }

    static constexpr int kCalls = 1200;
    test::TempEnv env;
    TAdsConnection writer;
    test::TDatagateProgram datagate;
    test::TFakeClock clock;
    TCallViewOptions options;
    std::unique_ptr<TCallView> journal;
};

// A call filed or removed while the user looks further down the journal: when the journal
// reads the calls anew, the rows the user looked at stay where they were, the current call
// stays current and the selected calls selected. A user at the very top sees the new call
// there.
TEST(PhonedeskJournal, ACallFiledWhileTheUserLooksFurtherDownKeepsTheirPlace)
{
    enum class Change { Filed, TopRowRemoved };
    const struct {
        const char* name;
        int top;
        int current;
        bool threeSelected;
        Change change;
    } cases[] = {
        {"the current call shown", 200, 205, true, Change::Filed},
        {"the current call out of sight", 300, 10, false, Change::Filed},
        {"on the second page", 700, 705, true, Change::Filed},
        {"the top row removed", 200, 205, false, Change::TopRowRemoved},
        {"at the top", 0, 0, false, Change::Filed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BusyDay day;
        ASSERT_TRUE(day.open()) << day.journal->Query().LastError().toStdString();
        day.standAt(c.top, c.current, c.threeSelected);
        ASSERT_EQ(day.list().TopRow(), c.top);
        const int topId = day.idAt(c.top);
        const int nextId = day.idAt(c.top + 1);
        const int currentId = day.idAt(day.list().CurrentRow());
        const QList<int> selected = day.selectedIds();
        ASSERT_EQ(selected.size(), c.threeSelected ? 3 : 1);

        if (c.change == Change::Filed)
            day.fileNewestCall();
        else
            day.writer.Execute(u"DELETE FROM msgsys_g001 WHERE ID = ?"_qs, {topId});
        ASSERT_TRUE(day.notify());

        const int top = day.list().TopRow();
        if (c.top == 0) {
            EXPECT_EQ(top, 0);
            EXPECT_EQ(day.idAt(0), BusyDay::kCalls + 1); // the new call
        } else if (c.change == Change::Filed) {
            EXPECT_EQ(day.idAt(top), topId) << top;
        } else {
            EXPECT_EQ(day.idAt(top), nextId) << top; // the call after it takes its place
        }
        EXPECT_EQ(day.idAt(day.list().CurrentRow()), currentId);
        EXPECT_EQ(day.journal->CurrentField(u"ID"_qs).toInt(), currentId);
        EXPECT_EQ(day.selectedIds(), selected);
    }
}

// The journal reads a page it had not read before and finds the calls changed since the
// pages it has: the list stays where the user scrolled to, the current call current.
TEST(PhonedeskJournal, ACallFiledBeforeTheNextPageIsReadKeepsTheCurrentCallAndTheScrollPosition)
{
    BusyDay day;
    ASSERT_TRUE(day.open()) << day.journal->Query().LastError().toStdString();
    day.standAt(100, 105, false);
    const int currentId = day.idAt(105);

    day.fileNewestCall();
    day.list().verticalScrollBar()->setValue(600); // onto the second page, not read yet
    day.Settle();

    EXPECT_EQ(day.list().TopRow(), 600);
    EXPECT_EQ(day.idAt(600), BusyDay::kCalls - 599); // as the table is now, the new call counted
    EXPECT_EQ(day.list().RowsModel().rowCount(), BusyDay::kCalls + 1);
    EXPECT_EQ(day.journal->CurrentField(u"ID"_qs).toInt(), currentId);
    EXPECT_EQ(day.idAt(day.list().CurrentRow()), currentId);
    EXPECT_EQ(day.selectedIds(), QList<int> {currentId});
}

} // namespace
