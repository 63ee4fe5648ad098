/*
 * Drives the telephony window over a fake data connection holding a three-call journal and checks
 * two things. First, journal navigation and focus keys still work while the number field has
 * focus. Second, the history and the map route use the journal's current call. A hub stub and a
 * recording launcher keep the window from sending messages or starting programs.
 */
#include "phonedesk/tapiclient2.h"

#include "dataclient/pagemwquery.h"
#include "foundation/ini/usermode.h"
#include "phonedesk/databinding/datasetrowsview.h"
#include "phonedesk/historyfile.h"
#include "phonedesk/historymenu.h"
#include "phonedesk/journal/callview.h"
#include "phonedesk/journal/journalquery.h"
#include "phonedesk/journal/journaltestdata.h"
#include "phonedesk/journal/suggestcombobox.h"
#include "tests/support/fakesqlservice.h"
#include "tests/support/recordinglauncher.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace qn;
using namespace qn::test;

namespace {

struct SilentHub : IHubLink {
    // The hub claims to be registered and drops everything. Send ignores its data and SetOnMessage
    // discards the handler, so no message ever reaches the window.
    bool IsRegistered() const override { return true; }
    bool TryRegister() override { return true; }
    void Send(qint32, qint32, const TStreamStorage&) override {}
    void SetOnMessage(TOnMessage) override {}
};

// The window over a journal of three calls, newest first as the stand-in service sends them.
struct WindowWithJournal {
    WindowWithJournal() : connection(JournalFields())
    {
        const QStringList names{QStringLiteral("Meier"), QStringLiteral("Schulz"), QStringLiteral("Becker")};
        for (int i = 0; i < names.size(); ++i)
            connection.service.AddRow({QStringLiteral("03055%1").arg(i), 2, names[i], EncodeDate(2026, 12, 9), QVariant(),
                                       QString(), QString()});
        TTapiClientOptions options;
        options.hub = std::make_unique<SilentHub>();
        options.useTray = false;
        // The launcher pointer is shared, so the test can still read its recorded calls after
        // handing it to the window.
        options.launcher = launcher;
        options.dataConnection = &connection.io;
        window = std::make_unique<TTapiClient2>(std::move(options));
        window->show();
        QApplication::setActiveWindow(window.get());
        number = window->findChild<QLineEdit*>(QStringLiteral("PhoneNumber2"));
    }
    // Record numbers count from 1: the first row gives 1.
    int recNo() const { return window->Journal()->Query().RecNo(); }

    TFakeConnection connection;
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
    // Declared after the connection, so the window is destroyed first. The window points at
    // connection.io.
    std::unique_ptr<TTapiClient2> window;
    QLineEdit* number = nullptr;
};

} // namespace

TEST(TapiWindowJournal, KeysMoveAndFocusTheJournalEvenFromTheNumberField)
{
    WindowWithJournal w;
    ASSERT_NE(w.number, nullptr);
    ASSERT_TRUE(w.window->Journal()->IsOpen());
    ASSERT_EQ(w.recNo(), 1);
    w.number->setFocus();
    // Two F12 presses move from record 1 to 3, and F11 goes back to 2. The tree's current row
    // counts from 0, so record 2 is row 1.
    QTest::keyClick(w.number, Qt::Key_F12);
    QTest::keyClick(w.number, Qt::Key_F12);
    EXPECT_EQ(w.recNo(), 3);
    QTest::keyClick(w.number, Qt::Key_F11);
    EXPECT_EQ(w.recNo(), 2);
    EXPECT_EQ(w.window->Journal()->Tree()->CurrentRow(), 1);

    QTest::keyClick(w.number, Qt::Key_F2, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), w.window->Journal()->DateFilter());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
    EXPECT_EQ(QApplication::focusWidget(), w.window->Journal()->SearchField());
    w.window->Journal()->SearchField()->setText(QStringLiteral("Meier"));
    w.window->Journal()->SearchField()->deselect();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
    EXPECT_EQ(w.window->Journal()->SearchField()->selectedText(), u"Meier");
}

TEST(TapiWindowJournal, HistoryAndMapTakeTheJournalsCurrentCall)
{
    WindowWithJournal w;
    w.window->Journal()->NextRecord(); // Schulz
    auto* history = w.window->findChild<THistoryMenu*>();
    ASSERT_NE(history, nullptr);
    // Index -1 together with the journal moved to Schulz must store Schulz with 030551 as the
    // newest history entry.
    history->ItemClicked(-1, Qt::NoModifier);
    const QStringList entries = THistoryFile().Load();
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(entries.first(), HistoryEntry(QStringLiteral("Schulz"), QStringLiteral("030551")));

    // The map base URL points to a loopback address, and the launcher only records the call.
    WriteUserModeString(QStringLiteral("Googlemaps.BaseUrl"), QStringLiteral("http://127.0.0.1/maps/"));
    w.window->OpenMapRoute(false);
    const auto calls = w.launcher->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].arguments.join(u' ').contains(u"Schulz")) << calls[0].arguments.join(u' ').toStdString();
}
