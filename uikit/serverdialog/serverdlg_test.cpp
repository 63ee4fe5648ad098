/*
 * Drives the server dialog through its public members and simulated clicks and keys, each test in
 * a temporary environment that holds the stored list. The tests check the order of entries, what
 * confirming by button or by Enter stores, the three result codes, the discovery answer and how
 * its row paints, and centring. They also check how the look and the scale settings reach the
 * dialog's widgets.
 */
#include "uikit/serverdialog/serverdlg.h"

#include "foundation/ini/usermode.h"
#include "tests/support/centredwindow.h"
#include "tests/support/lookprobe.h"
#include "tests/support/tempenv.h"
#include "tests/support/wholelabels.h"
#include "uikit/app/formsetuphook.h"
#include "uikit/forms/formhook.h"
#include "uikit/forms/formsetup.h"
#include "uikit/serverdialog/serverentrydelegate.h"
#include "uikit/serverdialog/serverlist.h"
#include "uikit/windows/closeonlyframe.h"

#include <QAbstractItemView>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace qn;

namespace {

// The box's rows in display order.
QStringList Entries(const TServerDlg& dialog)
{
    QStringList entries;
    for (int row = 0; row < dialog.AddressBox()->count(); ++row)
        entries.append(dialog.AddressBox()->itemText(row));
    return entries;
}

QString Stored()
{
    // "(none)" marks a missing setting, which the tests tell apart from a stored empty list.
    return ReadUserModeString(kServerListKey.toString(), u"(none)"_qs);
}

} // namespace

TEST(ServerDlg, ConfirmStoresTheListOnceAndEnterStoresNothing)
{
    test::TempEnv env;
    ASSERT_TRUE(WriteUserModeString(kServerListKey.toString(), u"srv1<>localhost<>"_qs));
    {
        TServerDlg dialog(u"neu"_qs, 0, false);
        // Stored srv1 and localhost come after "localhost" without a duplicate, and "neu" is
        // absent, so it is prepended.
        EXPECT_EQ(Entries(dialog), (QStringList{u"neu"_qs, u"localhost"_qs, u"srv1"_qs}));
        EXPECT_EQ(dialog.Address(), u"neu");
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), TServerDlg::Confirmed);
        // The button stores every row in order, each followed by "<>".
        EXPECT_EQ(Stored(), u"neu<>localhost<>srv1<>");
    }
    {
        TServerDlg dialog(u"srv1"_qs, 0, false);
        // The stored list is now neu, localhost, srv1. "localhost" is put first, and srv1 is
        // listed, so nothing is prepended.
        EXPECT_EQ(Entries(dialog), (QStringList{u"localhost"_qs, u"neu"_qs, u"srv1"_qs}));
        EXPECT_EQ(dialog.Address(), u"srv1");
        // Trimmed to "zweiter", added at the top and selected.
        EXPECT_TRUE(dialog.AddCustomEntry(u"  zweiter  "_qs));
        EXPECT_FALSE(dialog.AddCustomEntry(u"SRV1"_qs)); // known, case ignored
        EXPECT_FALSE(dialog.AddCustomEntry(u"<b>x"_qs));
        EXPECT_EQ(dialog.Address(), u"zweiter");
        QTest::keyClick(&dialog, Qt::Key_Return);
        EXPECT_EQ(dialog.result(), TServerDlg::Confirmed);
        // Enter confirmed without writing, so the list from the first dialog remains.
        EXPECT_EQ(Stored(), u"neu<>localhost<>srv1<>");
    }
}

TEST(ServerDlg, ResultCodesAndNoConfirmWhileEmpty)
{
    test::TempEnv env;
    TServerDlg halt(u"localhost"_qs, 0, true);
    EXPECT_EQ(halt.OkButton()->text(), u"Neu&start");
    // The halt button ends with code 3; the restart wording also changes the Ok button's text.
    QTest::mouseClick(halt.findChild<QPushButton*>(u"FHALT"_qs), Qt::LeftButton);
    EXPECT_EQ(halt.result(), TServerDlg::EndProgram);

    TServerDlg closed(u"localhost"_qs, 0, false);
    EXPECT_EQ(closed.OkButton()->text(), u"Be&stätigen");
    closed.reject();
    EXPECT_EQ(closed.result(), TServerDlg::Closed);

    TServerDlg emptied(u"localhost"_qs, 0, false);
    // "localhost" is the only row, so removing it empties the box.
    emptied.RemoveSelectedEntry();
    ASSERT_EQ(emptied.AddressBox()->count(), 0);
    EXPECT_FALSE(emptied.OkButton()->isEnabled());
    QTest::keyClick(&emptied, Qt::Key_Return);
    // Enter with no address never calls done, so the result stays at 0.
    EXPECT_EQ(emptied.result(), 0);
    EXPECT_EQ(Stored(), u""); // only the read-back, nothing confirmed
}

TEST(ServerDlg, DiscoveredServerIsListedOnTopAndMarkedRed)
{
    test::TempEnv env;
    TServerDlg dialog(u"srv1"_qs, 0, false);
    // The first valid answer puts its name and address above the existing rows.
    dialog.TakeDiscoveryAnswer(u"49263"_qs, u"server1"_qs, u"127.0.0.1"_qs);
    dialog.TakeDiscoveryAnswer(u"1"_qs, u"later"_qs, u"127.0.0.2"_qs); // only the first counts
    EXPECT_EQ(Entries(dialog), (QStringList{u"server1"_qs, u"127.0.0.1"_qs, u"srv1"_qs, u"localhost"_qs}));
    EXPECT_EQ(dialog.Address(), u"srv1");

    // The discovered row drawn as the selected one: red port text on the gold background.
    QAbstractItemView* view = dialog.AddressBox()->view();
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = QRect(0, 0, 400, 22);
    option.state |= QStyle::State_Selected;
    QImage image(400, 22, QImage::Format_RGB32);
    // The image is filled with blue first, so any gold pixel must come from the delegate.
    image.fill(Qt::blue);
    {
        QPainter painter(&image);
        view->itemDelegate()->paint(&painter, option, dialog.AddressBox()->model()->index(0, 0));
    }
    int red = 0;
    int gold = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            red += pixel.red() > 200 && pixel.green() < 80 && pixel.blue() < 80;
            // kServerRowSelected carries alpha 0xFF, as QColor::rgb does, so the comparison is
            // exact.
            gold += pixel.rgb() == kServerRowSelected;
        }
    EXPECT_GT(red, 20);
    // More than half of the 400 × 22 = 8800 pixels must be the gold background.
    EXPECT_GT(gold, 400 * 22 / 2);

    // The port is text, never markup.
    EXPECT_TRUE(ServerEntryMarkup(u"a"_qs, u"<i>1"_qs).contains(u"&lt;i&gt;1"));
}

// Opened by itself the dialog is centred on the screen.
TEST(ServerDlg, OpensCentred)
{
    test::TempEnv env;
    TFormSetupHook setupHook;
    // With the hook set, CallFormSetupHook in the constructor runs the real form set-up.
    setupHook.Set([](QWidget* form, int code) { ApplyFormSetup(form, code); });
    TServerDlg dialog(u"localhost"_qs, 0, false);
    dialog.show();
    // The first monitor's work area; on failure the dialog's position is printed.
    EXPECT_TRUE(test::CentredIn(dialog, ReadMonitorLayout().front().workArea)) << dialog.x() << "," << dialog.y();
}

TEST(ServerDlg, TheLookReachesTheFormItsGroupItsListAndItsButtons)
{
    test::TempEnv env;
    // Each line names a look class, or a form's object name after a dot, followed by its
    // properties. TButton must reach all three push buttons, and TFlatGroupBox reaches the group
    // through SetLookClass.
    test::TLookProbe look("TServerDlg<>Color=clYellow<>Font.Size=11\r\n"
                          "TFlatGroupBox<>Font.Name=Verdana\r\n"
                          "TServerDlg.DIP<>Color=clAqua\r\n"
                          "TButton<>Color=clSilver<>Font.Color=clNavy\r\n");
    TServerDlg dialog(u"localhost"_qs, 0, false);
    EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(255, 255, 0));
    EXPECT_EQ(dialog.font().pointSize(), 11);
    auto* group = dialog.findChild<QGroupBox*>(u"FlatGroupBox1"_qs);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->font().family(), u"Verdana"_qs);
    // "DIP" is the address box's object name, and its colour lands on the Base role.
    EXPECT_EQ(dialog.AddressBox()->palette().color(QPalette::Base), QColor(0, 255, 255));
    for (const char* name : {"FOK", "FHALT", "FCUSTOM"}) {
        auto* button = dialog.findChild<QPushButton*>(QLatin1StringView(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->palette().color(QPalette::Button), QColor(0xC0, 0xC0, 0xC0)) << name;
        EXPECT_EQ(button->palette().color(QPalette::ButtonText), QColor(0, 0, 0x80)) << name;
    }
}

// A scale file line "TServerDlg=<level>" scales the dialog with its fonts: every text, on
// both pages and in both wordings, stays whole.
TEST(ServerDlg, ScaledDialogsKeepEveryLabelWholeInTheirFixedSize)
{
    test::TempEnv env;
    TFormSetupHook setupHook;
    setupHook.Set([](QWidget* form, int code) { ApplyFormSetup(form, code); });
    for (const int level : {0, 1, 2}) {
        // A form hook at 96 DPI writes one scale line per level into its scale file.
        TFormHook formHook(u"phonedesk"_qs, [](const QWidget*) { return 96.0; });
        QFile file(formHook.ScaleFileName());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("TServerDlg=" + QByteArray::number(level) + "\r\n");
        file.close();
        for (const bool restartWording : {false, true}) {
            SCOPED_TRACE(testing::Message() << "level " << level << (restartWording ? ", restart wording" : ""));
            TServerDlg dialog(u"localhost"_qs, 0, restartWording);
            // Levels 0, 1 and 2 give 100, 120 and 140 percent.
            EXPECT_EQ(FormScalePercent(&dialog), 100 + 20 * level);
            dialog.show();
            EXPECT_TRUE(AllowsOnlyClosing(&dialog)) << "a dialog border: fixed size, only the close button";
            auto* pages = dialog.findChild<QTabWidget*>(u"PageControl1"_qs);
            ASSERT_NE(pages, nullptr);
            for (int page = 0; page < pages->count(); ++page) {
                pages->setCurrentIndex(page);
                // Events are processed so the newly shown page is laid out before its labels are
                // measured.
                QCoreApplication::processEvents();
                const QStringList cut = test::CutLabels(dialog);
                EXPECT_TRUE(cut.isEmpty()) << "page " << page << ": " << cut.join(u"; "_qs).toStdString();
            }
        }
    }
}
