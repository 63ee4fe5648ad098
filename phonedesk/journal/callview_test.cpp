/*
 * Drives TCallView through its public calls, its view menu, key and focus events and user-mode
 * settings, on top of the test connection's SQL service and a TFakeClock. Each test builds a
 * Journal, which seeds call rows, opens the view and can then read back the filters and page
 * requests the view sent to the service. The tests check the date filter's text, the delayed
 * refresh, search and suggestions, font sizes with their row templates, the grid's columns, look
 * rules and layout widths. ApplyFontSize(false) reads the stored size back, so every case writes
 * that setting before applying it.
 */
#include "phonedesk/journal/callview.h"

#include "dataclient/pagemwquery.h"
#include "foundation/ini/usermode.h"
#include "phonedesk/databinding/datasetrowsview.h"
#include "phonedesk/journal/cliprecords.h"
#include "phonedesk/journal/journalquery.h"
#include "phonedesk/journal/journaltestdata.h"
#include "phonedesk/journal/journaltemplates.h"
#include "phonedesk/journal/journalviewmenu.h"
#include "phonedesk/journal/serviceinfotext.h"
#include "phonedesk/journal/suggestcombobox.h"
#include "tests/support/fakeclock.h"
#include "tests/support/fakesqlservice.h"
#include "uikit/app/formsetuphook.h"
#include "uikit/forms/formhook.h"
#include "uikit/imagelist.h"
#include "uikit/look/lookapply.h"
#include "uikit/look/lookclass.h"
#include "uikit/look/lookfiles.h"
#include "uikit/ownermenus/banner.h"
#include "uikit/widgets/htmllabel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace qn;
using namespace qn::test;

namespace {

// The journal over a stand-in of datagate's SQL service, on a Wednesday evening.
struct Journal {
    // Every seeded row carries 2 as its second value, which matches the MSGTYPE=2 the filters
    // select, and is dated at noon of the clock's day (EncodeDate plus 0.5 is half a day, shown as
    // 12:00 in the grid), so the Today filter finds all of them. beforeOpen runs after
    // construction but before OpenCallList, so a font size or form scale set there is already in
    // place when the journal opens.
    explicit Journal(int calls, bool grid = false, const std::function<void(TCallView&)>& beforeOpen = {})
        : connection(JournalFields())
    {
        for (int i = 0; i < calls; ++i) {
            // Row i gets number "030" plus 100+i and name "Anrufer i, Berlin"; for row 1 that is
            // 030101 and "Anrufer 1, Berlin", the values that the drag and suggestion tests
            // expect.
            connection.service.AddRow({QStringLiteral("030%1").arg(100 + i), 2, QStringLiteral("Anrufer %1, Berlin").arg(i),
                                       EncodeDate(2026, 12, 9) + 0.5, QVariant(), QString(), QStringLiteral("Telefon")});
        }
        TCallViewOptions options;
        options.io = &connection.io;
        options.clock = &clock;
        options.clientRoot = connection.env.root() + u'/';
        // The short refresh delay keeps the waits in the refresh test brief, and the minute-long
        // day check keeps the periodic check out of the way except where a test sets the clock
        // just before midnight.
        options.refreshDelayMs = 20;
        options.dayCheckMs = 60000;
        options.requestRestart = [this] { ++restarts; };
        // Answering yes lets the view switch go ahead, and each question's text is kept for
        // counting.
        options.askQuestion = [this](const QString& html) {
            questions.append(html);
            return true;
        };
        view = std::make_unique<TCallView>(options);
        // The size is set before OpenCallList so the top panel has a width to lay out from the
        // start.
        view->resize(500, 400);
        if (beforeOpen)
            beforeOpen(*view);
        view->OpenCallList(grid);
    }
    QString lastFilter() const
    {
        // Walks the recorded calls newest first and returns the filter of the latest call that
        // carries one, so calls without a filter that come later do not hide it; with no such call
        // the result is empty.
        const auto calls = connection.service.Calls();
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (it->values.IndexOfName(QStringLiteral("TableViewFilter")) >= 0)
                return it->values.Values(QStringLiteral("TableViewFilter"));
        }
        return {};
    }
    // Of the last page request (end requests of old page sets may come later).
    QString lastGoto() const
    {
        // The search keys on PageNumber, not on PageGotoID, so only page requests count; it
        // returns that request's target ID.
        const auto calls = connection.service.Calls();
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (it->values.IndexOfName(QStringLiteral("PageNumber")) >= 0)
                return it->values.Values(QStringLiteral("PageGotoID"));
        }
        return {};
    }
    // IDs follow the seeding order from 1, so row 17 holds ID 18.
    qint32 currentId() const { return view->Query().FieldByName(QStringLiteral("ID")).AsInteger(); }

    TFakeClock clock{QDateTime(QDate(2026, 12, 9), QTime(23, 59, 50))};
    TFakeConnection connection;
    std::unique_ptr<TCallView> view;
    int restarts = 0;
    QStringList questions;
};

} // namespace

// The Today filter spans from midnight of the clock's day up to, but not including, the next
// midnight.
TEST(CallView, OpensOnTodaysCallsWithTheCountAndMovesOnWhenTheDayChanges)
{
    Journal journal(3);
    EXPECT_EQ(journal.view->Filter(), TJournalFilter::Today);
    EXPECT_EQ(journal.lastFilter(), u"MSGTYPE=2 AND (Date<'10.12.2026 00:00:00') and (Date>='09.12.2026 00:00:00')");
    EXPECT_EQ(journal.view->CountText(), u"3 Anrufe");
    EXPECT_EQ(journal.view->Tree()->RowsModel().rowCount(), 3);

    // Midnight passes while the machine sleeps: the next tick or show finds the new day.
    const int before = journal.view->QueriesRun();
    // The clock has not moved, so no new query runs.
    journal.view->CheckDayChange();
    EXPECT_EQ(journal.view->QueriesRun(), before);
    // Even after a skipped day the filter moves to the clock's day, not to the day after the old
    // filter's day.
    journal.clock.SetLocalTime(QDateTime(QDate(2026, 12, 11), QTime(7, 30)));
    journal.view->CheckDayChange();
    EXPECT_EQ(journal.lastFilter(), u"MSGTYPE=2 AND (Date<'12.12.2026 00:00:00') and (Date>='11.12.2026 00:00:00')");
    journal.clock.SetLocalTime(QDateTime(QDate(2026, 12, 12), QTime(8, 0)));
    // Showing the view runs the day check as well.
    journal.view->show();
    EXPECT_EQ(journal.lastFilter(), u"MSGTYPE=2 AND (Date<'13.12.2026 00:00:00') and (Date>='12.12.2026 00:00:00')");

    // Just before midnight the next look at the date comes right after it, not a minute later.
    journal.clock.SetLocalTime(QDateTime(QDate(2026, 12, 12), QTime(23, 59, 59, 900)));
    journal.view->CheckDayChange();
    // The clock moves past midnight before that timer fires, so the timer's check sees the new
    // day.
    journal.clock.SetLocalTime(QDateTime(QDate(2026, 12, 13), QTime(0, 0, 0, 100)));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return journal.lastFilter() == u"MSGTYPE=2 AND (Date<'14.12.2026 00:00:00') and (Date>='13.12.2026 00:00:00')"; },
        10000));
}

TEST(CallView, ACallNotificationRefreshesOnceAfterABurstAndKeepsTheCurrentCall)
{
    // Forty rows give a current row well inside the list before the refresh.
    Journal journal(40);
    journal.view->SelectFilter(TJournalFilter::ThisWeek);
    journal.view->Tree()->SetCurrentRow(17);
    const qint32 current = journal.currentId();
    ASSERT_EQ(current, 18);
    const int before = journal.view->QueriesRun();
    // Both notifications fall within refreshDelayMs, so they merge into a single run.
    journal.view->RefreshCallList();
    journal.view->RefreshCallList();
    EXPECT_EQ(journal.view->QueriesRun(), before); // nothing runs inside the notification
    ASSERT_TRUE(QTest::qWaitFor([&] { return journal.view->QueriesRun() > before; }, 5000));
    // 100 ms is five times the 20 ms delay, so a second run from the second notification would
    // already have happened.
    QTest::qWait(100); // a second refresh would be due by now
    EXPECT_EQ(journal.view->QueriesRun(), before + 1);
    // The page request goes to the current call's ID, which keeps row 17 current after the reload.
    EXPECT_EQ(journal.lastGoto(), u"18");
    EXPECT_EQ(journal.currentId(), current);
    EXPECT_EQ(journal.view->Tree()->CurrentRow(), 17);
    EXPECT_EQ(journal.view->Filter(), TJournalFilter::ThisWeek);

    // In search mode a notification changes nothing.
    journal.view->SearchField()->setText(QStringLiteral("Anrufer"));
    journal.view->SearchCalls();
    const int searched = journal.view->QueriesRun();
    journal.view->RefreshCallList();
    QTest::qWait(60);
    EXPECT_EQ(journal.view->QueriesRun(), searched);
}

TEST(CallView, SearchQuotesTheTextSwitchesToSearchModeAndFeedsTheSuggestions)
{
    Journal journal(2);
    struct Case {
        QString text;
        bool runs;
        QString filter;
    };
    // The apostrophe is doubled inside the quoted contains() pattern and a trailing * is added;
    // two characters run no query; empty text drops the date range and keeps only MSGTYPE=2.
    const Case cases[] = {
        {QStringLiteral("O'Brien"), true, QStringLiteral("MSGTYPE=2 and contains(*,'O''Brien*')")},
        {QStringLiteral("ab"), false, {}},
        {QString(), true, QStringLiteral("MSGTYPE=2")},
    };
    for (const Case& c : cases) {
        // Resetting to Today first makes each case start from the same state, so before counts
        // only the search's own query.
        journal.view->SelectFilter(TJournalFilter::Today);
        const int before = journal.view->QueriesRun();
        journal.view->SearchField()->setText(c.text);
        journal.view->SearchCalls();
        EXPECT_EQ(journal.view->QueriesRun(), before + (c.runs ? 1 : 0)) << c.text.toStdString();
        if (c.runs) {
            EXPECT_EQ(journal.lastFilter(), c.filter);
        }
    }
    // Three characters are enough for a full-text search, which puts the view in search mode and
    // counts both seeded rows.
    journal.view->SearchField()->setText(QStringLiteral("Anr"));
    journal.view->SearchCalls();
    EXPECT_EQ(journal.view->Filter(), TJournalFilter::Search);
    EXPECT_EQ(journal.view->CountText(), u"2 Anrufe");
    const auto& history = journal.view->SearchField()->History().Items();
    // The suggestions hold whole field values as well as their single words: "Anrufer 1, Berlin"
    // also yields "Anrufer", "1" and "Berlin", and the number 030101 comes in too.
    for (const QString& text : {QStringLiteral("Anrufer 1, Berlin"), QStringLiteral("Anrufer"), QStringLiteral("Berlin"),
                                QStringLiteral("1"), QStringLiteral("030101")})
        EXPECT_TRUE(history.count(text)) << text.toStdString();
}

TEST(CallView, FontSizesPickTheRowTemplatesAndTheViewSwitchAsksForARestart)
{
    Journal journal(1);
    // Without a stored size the journal opens at 11 and uses that size's row template.
    EXPECT_EQ(journal.view->Tree()->RowsModel().RowTemplate(), JournalRowTemplate(11));
    struct Case {
        int stored;
        int size;
    };
    // A size inside the range is kept; 16 and 7 lie outside it, and both come out as 8.
    for (const Case c : {Case{13, 13}, Case{8, 8}, Case{16, 8}, Case{7, 8}}) {
        WriteUserModeInteger(QStringLiteral("TTapiClient2.FontSize"), c.stored);
        journal.view->ApplyFontSize(false);
        EXPECT_EQ(journal.view->FontSize(), c.size) << c.stored;
        EXPECT_EQ(journal.view->Tree()->RowsModel().RowTemplate(), JournalRowTemplate(c.size));
    }
    // The stored choice is read with true as its default, so the check below holds whether or not
    // it was ever stored.
    const bool grid = ReadUserModeBool(QStringLiteral("TTapiClient2.UsedGrid"), true);
    // Switching asks once, flips the stored choice and asks for a restart.
    journal.view->ViewMenu()->onSwitchView();
    EXPECT_EQ(journal.questions.size(), 1);
    EXPECT_EQ(ReadUserModeBool(QStringLiteral("TTapiClient2.UsedGrid"), true), !grid);
    EXPECT_EQ(journal.restarts, 1);
}

TEST(CallView, TheGridShowsNameNumberAndDateColumns)
{
    Journal journal(1, true);
    const QAbstractItemModel* model = &journal.view->Tree()->RowsModel();
    ASSERT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), u"Name");
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), u"Von");
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), u"Datum-Zeit");
    // "Von" joins the number in bold with a coloured line holding the row's last seeded value.
    EXPECT_EQ(model->index(0, 1).data().toString(), u"<b>030100 <br></b><FONT color=\"#0080FF\">Telefon");
    // The call lies on the clock's day, so its date is prefixed with "Heute" and its time is the
    // noon of the seeding.
    EXPECT_EQ(model->index(0, 2).data().toString(), u"Heute 09.12.26<b><br>12:00");
    // The first two columns have their own widths, the last takes the rest; the layout is
    // saved on every change, so the header offers no menu.
    const QHeaderView* header = journal.view->Tree()->Header();
    ASSERT_TRUE(header);
    // The first column is fixed at 200, the second at least 110, and the last stretches over the
    // rest.
    EXPECT_EQ(header->sectionSize(0), 200);
    EXPECT_GE(header->sectionSize(1), 110);
    EXPECT_TRUE(header->stretchLastSection());
    EXPECT_FALSE(journal.view->Tree()->HeaderMenu);
}

// The row pictures (32 pixels) grow with the form: a form scaled by 120 % shows them at 38.
TEST(CallView, RowPicturesFollowTheFormsScale)
{
    std::unique_ptr<TFormHook> hook;
    Journal journal(1, false, [&](TCallView& view) {
        // The form hook's callback returns 96 for every widget; the entry written below for the
        // view's look class, lower-cased, sets the form's scale, which the ASSERT checks is 120 %.
        hook = std::make_unique<TFormHook>(QStringLiteral("phonedesk"), [](const QWidget*) { return 96.0; });
        QFile file(hook->ScaleFileName());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(LookClassName(&view).toLower().toUtf8() + "=1\r\n");
        file.close();
        hook->HookForm(&view);
        ASSERT_EQ(FormScalePercent(&view), 120);
    });
    const TImageList* images = journal.view->Tree()->Images();
    ASSERT_TRUE(images);
    // 32 pixels times 1.2 is 38.4, which the image list holds as 38.
    EXPECT_EQ(images->width(), 38);
    EXPECT_EQ(images->image(0).size(), QSize(38, 38));
}

TEST(CallView, TheCountSitsAtTheRightOfItsPanel)
{
    Journal journal(3);
    journal.view->show();
    const auto* count = journal.view->findChild<THtmlLabel*>(QStringLiteral("HC"));
    const auto* panel = journal.view->findChild<QWidget*>(QStringLiteral("Panel2"));
    ASSERT_TRUE(count && panel);
    for (int width : {500, 700}) {
        journal.view->resize(width, 400);
        QApplication::processEvents();
        // QRect::right() is x + width - 1, so the label ends 8 pixels inside the panel's right
        // edge; at a panel width of 500 that is 491.
        EXPECT_EQ(count->geometry().right(), panel->width() - 8 - 1) << width;
        EXPECT_TRUE(count->HTMLText().startsWith(u"<P align=\"right\">")) << "the text ends at the right";
    }
}

TEST(CallView, DraggedCallsAreTheRecordsTheNumberFieldReads)
{
    Journal journal(5);
    TDataSetRowsView& list = *journal.view->Tree();
    // Row 1 is current and row 3 is added to the selection, so the drag carries the calls 030101
    // and 030103 and skips the rows in between.
    list.SetCurrentRow(1);
    list.SelectionModel()->select(list.RowsModel().index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const TRecordDragContent content = list.SelectedDragContent();
    EXPECT_EQ(content.texts, (QStringList{QStringLiteral("030101"), QStringLiteral("030103")}));
    // The stream reads back as pairs of number and name, in the rows' order.
    const std::optional<QList<TClipRecord>> records = ReadClipRecords(content.stream);
    ASSERT_TRUE(records);
    EXPECT_EQ(*records, (QList<TClipRecord>{{QStringLiteral("030101"), QStringLiteral("Anrufer 1, Berlin")},
                                            {QStringLiteral("030103"), QStringLiteral("Anrufer 3, Berlin")}}));
}

TEST(CallView, TheViewMenuStepsTheFontBetween8And12)
{
    Journal journal(1);
    const struct {
        int size;
        bool larger;
        bool smaller;
    } cases[] = {{8, true, false}, {10, true, true}, {12, false, true}, {13, false, true}};
    for (const auto& c : cases) {
        WriteUserModeInteger(QStringLiteral("TTapiClient2.FontSize"), c.size);
        journal.view->ApplyFontSize(false);
        ASSERT_EQ(journal.view->FontSize(), c.size);
        TJournalViewMenu& menu = *journal.view->ViewMenu();
        menu.SetPopupComponent(journal.view->Tree());
        // Opening the popup sets the actions' enabled states for the current size; hiding it
        // leaves those states to be read.
        menu.Popup(QPoint(5, 5));
        menu.hide();
        EXPECT_EQ(menu.Banner()->Caption(), u"Schrift");
        QAction* larger = nullptr;
        QAction* smaller = nullptr;
        for (QAction* action : menu.actions()) {
            if (action->text() == u"</b>Schrift<b> +")
                larger = action;
            else if (action->text() == u"</b>Schrift<b> - ")
                smaller = action;
        }
        ASSERT_TRUE(larger != nullptr && smaller != nullptr) << c.size;
        EXPECT_EQ(larger->isEnabled(), c.larger) << c.size;
        EXPECT_EQ(smaller->isEnabled(), c.smaller) << c.size;
        // A step is stored and applied with its row template.
        smaller->trigger();
        const int stepped = std::max(c.size - 1, TJournalViewMenu::kSmallestFont);
        EXPECT_EQ(journal.view->FontSize(), stepped) << c.size;
        EXPECT_EQ(ReadUserModeInteger(QStringLiteral("TTapiClient2.FontSize"), 0), stepped) << c.size;
        EXPECT_EQ(journal.view->Tree()->RowsModel().RowTemplate(), JournalRowTemplate(stepped)) << c.size;
    }
}

TEST(CallView, RunsTheFormSetUpAndItsPartsTakeTheViewsOwnLookRules)
{
    QList<int> codes;
    TFormSetupHook hook;
    // Only the view's own set-up codes are recorded, but every form still gets SetProperties, so
    // look rules apply as in the application.
    hook.Set([&codes](QWidget* form, int code) {
        if (qobject_cast<TCallView*>(form))
            codes << code;
        SetProperties(form);
    });
    Journal journal(0);
    // The view's form set-up runs exactly once, with code 1, while the Journal is built.
    EXPECT_EQ(codes, QList<int>{1});

    // The journal's folders are the test's: the look goes there.
    ASSERT_TRUE(SaveCurrentLook(QStringLiteral("Probe")));
    QFile look(LookFileName(QStringLiteral("Probe")));
    ASSERT_TRUE(look.open(QIODevice::WriteOnly));
    look.write("TCallView.Panel2<>Color=clRed\r\n"
               "TCallView.DCDATE<>Font.Name=Verdana\r\n"
               "TTapiClient2.Panel2<>Color=clLime\r\n");
    look.close();
    QWidget window;
    window.setProperty("LookClass", QStringLiteral("TTapiClient2"));
    // Under a parent with its own look class, the view's panel still takes the red rule and not
    // the lime one.
    journal.view->setParent(&window);
    // The window's own set-up reaches the view's parts only under the view's name.
    SetProperties(&window);
    QWidget* panel = journal.view->findChild<QWidget*>(QStringLiteral("Panel2"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(journal.view->DateFilter()->font().family(), QStringLiteral("Verdana"));
    // The stack window would delete its children when it goes out of scope, while the Journal's
    // unique_ptr still owns the view, so the view is detached first.
    journal.view->setParent(nullptr);
}

// Enter in the search field searches once, with the suggestion chosen in the open list, and
// closes the list.
TEST(CallView, OneEnterSearchesWithTheChosenSuggestion)
{
    Journal journal(2);
    TSuggestComboBox* field = journal.view->SearchField();
    // The suggestion is added before typing so the list has an entry that matches "anr".
    field->AddSuggestions(4, {QStringLiteral("Anrufer 1, Berlin")});
    for (const QChar c : QStringLiteral("anr")) {
        // Sending key presses with text, rather than key clicks, makes the field see typed
        // characters, which open the suggestion list.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
    }
    ASSERT_TRUE(field->IsListOpen());
    // Down takes the first suggestion into the field's text.
    QTest::keyClick(field, Qt::Key_Down);
    ASSERT_EQ(field->text(), QStringLiteral("Anrufer 1, Berlin"));
    const int before = journal.view->QueriesRun();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(field->IsListOpen());
    EXPECT_EQ(journal.view->QueriesRun(), before + 1);
    // The chosen suggestion is searched with its comma and spaces kept inside the quoted pattern.
    EXPECT_EQ(journal.lastFilter(), u"MSGTYPE=2 and contains(*,'Anrufer 1, Berlin*')");
    EXPECT_EQ(journal.view->Filter(), TJournalFilter::Search);
}

// In search mode, entering the search field searches again; the focus coming back from the
// field's menu or from another window does not.
TEST(CallView, OnlyEnteringTheSearchFieldSearchesAgain)
{
    Journal journal(2);
    journal.view->SearchField()->setText(QStringLiteral("Anrufer"));
    journal.view->SearchCalls();
    ASSERT_EQ(journal.view->Filter(), TJournalFilter::Search);
    const struct {
        Qt::FocusReason reason;
        bool searches;
    } cases[] = {{Qt::PopupFocusReason, false}, {Qt::ActiveWindowFocusReason, false},
                 {Qt::TabFocusReason, true}, {Qt::MouseFocusReason, true}, {Qt::ShortcutFocusReason, true}};
    for (const auto& c : cases) {
        const int before = journal.view->QueriesRun();
        QFocusEvent focus(QEvent::FocusIn, c.reason);
        QApplication::sendEvent(journal.view->SearchField(), &focus);
        EXPECT_EQ(journal.view->QueriesRun(), before + (c.searches ? 1 : 0)) << c.reason;
    }
}

// The tree starts at the stored default size: a step up and back down ends at the rows it
// started with.
TEST(CallView, TheTreeStartsAtTheDefaultFontSize)
{
    Journal journal(3);
    journal.view->show();
    TDataSetRowsView& tree = *journal.view->Tree();
    EXPECT_EQ(journal.view->FontSize(), TCallView::kDefaultFontSize);
    EXPECT_EQ(tree.font().pointSize(), TCallView::kDefaultFontSize);
    QApplication::processEvents();
    // The row height is taken only after the pending events are processed, so it reflects the
    // laid-out font.
    const int rowHeight = tree.RowRect(0).height();
    ASSERT_GT(rowHeight, 0);
    journal.view->ViewMenu()->onFontSize(TCallView::kDefaultFontSize + 1);
    QApplication::processEvents();
    EXPECT_GT(tree.RowRect(0).height(), rowHeight);
    journal.view->ViewMenu()->onFontSize(TCallView::kDefaultFontSize);
    QApplication::processEvents();
    EXPECT_EQ(tree.font().pointSize(), TCallView::kDefaultFontSize);
    // After one step up and one step down, the font and the row height are the same as at the
    // start.
    EXPECT_EQ(tree.RowRect(0).height(), rowHeight);
}

// At the default size and font, measured with the font's metrics: every caption of the date
// filter, a twelve-digit number in the "Von" column, and the lines of the service info with a
// long table path.
TEST(CallView, TheNamedTextsFitTheirControls)
{
    Journal journal(1, true);
    journal.view->show();
    QApplication::processEvents();
    QComboBox* dates = journal.view->DateFilter();
    QStyleOptionComboBox option;
    option.initFrom(dates);
    option.editable = false;
    // The captions are measured against the combo box's edit field, not its whole width, since the
    // arrow takes part of it.
    const QRect textArea = dates->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, dates);
    for (int i = 0; i < dates->count(); ++i)
        EXPECT_LE(dates->fontMetrics().horizontalAdvance(dates->itemText(i)), textArea.width()) << dates->itemText(i).toStdString();
    EXPECT_FALSE(dates->geometry().intersects(journal.view->SearchField()->geometry())) << "nothing overlaps";

    TDataSetRowsView& tree = *journal.view->Tree();
    QFont bold = tree.font();
    bold.setBold(true);
    // The trailing space counts toward the width that has to fit inside the "Von" column.
    EXPECT_LT(QFontMetrics(bold).horizontalAdvance(u"030123 456789 "_qs), tree.Header()->sectionSize(1));

    const QString path = QStringLiteral("/home/buero/.local/share/QN-ServerRoot/Zentrale-Hauptstelle/email/inbox/");
    const QString info = u"Tabelle: <b>msgsys_g001</b> in <b>"_qs + path + u"</b> Service: <b>SQLQuery\r\nTabelle: <b>adressen</b>"_qs;
    const QFont font(QStringLiteral("Tahoma"), 8);
    const int width = 200;
    // Each word of the box text is measured in bold at the box's width of 200 pixels, so even the
    // long path has to fit in that width.
    const QString shown = ServiceInfoBoxText(info, font, width);
    const QStringList lines = shown.split(u"<br>"_qs);
    QFont boxBold = font;
    boxBold.setBold(true);
    for (const QString& line : lines) {
        for (const QString& word : line.split(u' '))
            EXPECT_LE(QFontMetrics(boxBold).horizontalAdvance(word), width) << word.toStdString();
    }
    // With the <br> breaks removed, the text equals the input without its bold tags and without
    // the CR LF between the entries.
    EXPECT_EQ(QString(shown).remove(u"<br>"_qs), u"Tabelle: msgsys_g001 in "_qs + path + u" Service: SQLQueryTabelle: adressen"_qs);
    EXPECT_TRUE(lines.contains(u"Tabelle: adressen"_qs)) << "each entry on a line of its own";
}

// "Von" holds a twelve-digit number at every font size: at the start with the stored size
// and after every step of the menu.
TEST(CallView, TheNumberColumnFollowsTheFontSize)
{
    // Checks the same bold twelve-digit width against the "Von" column as the test above, but at
    // the tree's current font.
    const auto fits = [](const TCallView& view) {
        const TDataSetRowsView& tree = *view.Tree();
        QFont bold = tree.font();
        bold.setBold(true);
        return QFontMetrics(bold).horizontalAdvance(u"030123 456789 "_qs) < tree.Header()->sectionSize(1);
    };
    for (int size = 8; size <= 12; ++size) {
        // Each size gets a fresh journal, with the size stored before opening, so the column's
        // starting width is checked for every size.
        Journal journal(1, true, [&](TCallView&) { WriteUserModeInteger(QStringLiteral("TTapiClient2.FontSize"), size); });
        ASSERT_EQ(journal.view->FontSize(), size);
        EXPECT_TRUE(fits(*journal.view)) << "at the start with " << size;
    }
    Journal journal(1, true, [&](TCallView&) { WriteUserModeInteger(QStringLiteral("TTapiClient2.FontSize"), 8); });
    // One journal opened at 8 then steps up through the menu, so the column must also follow each
    // change of size.
    for (int size = 9; size <= 12; ++size) {
        journal.view->ViewMenu()->onFontSize(size);
        ASSERT_EQ(journal.view->FontSize(), size);
        EXPECT_TRUE(fits(*journal.view)) << "after the menu at " << size;
    }
}
