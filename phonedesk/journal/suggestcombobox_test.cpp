/*
 * Tests the suggestion field with GoogleTest and QTest against real history files in a temporary
 * folder. The tests cover typing through synthesized key events, filtering and list height,
 * walking the list and Enter, list width and placement, pasting, typing over a selection, sharing
 * between fields through the file, the context menu and the placeholder. The fixture sets the
 * shared folder and prefix before each test and empties the prefix afterwards, which clears every
 * live field.
 */
#include "phonedesk/journal/suggestcombobox.h"

#include "uikit/editmenu/contextmenus.h"
#include "uikit/ownermenus/menuitem.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace qn;

// Key presses carrying the characters, umlauts included.
void Type(QWidget* field, const QString& text)
{
    for (const QChar c : text) {
        // Uses Key_unknown with the character as its text: keyPressEvent treats it as printable,
        // and QLineEdit inserts the text.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
    }
}

// Fields of kind 4 with a history file in a temporary folder.
class SuggestComboBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is used as given, so it needs its trailing slash.
        TSuggestComboBox::SetSuggestFolder(dir.path() + u'/');
        TSuggestComboBox::SetSuggestPrefix(u"{P}"_qs);
    }
    void TearDown() override
    {
        // An empty prefix also clears the history and text of every registered field.
        TSuggestComboBox::SetSuggestPrefix({});
        TSuggestComboBox::SetSuggestFolder({});
    }

    std::unique_ptr<TSuggestComboBox> Field(const QStringList& history = {})
    {
        auto field = std::make_unique<TSuggestComboBox>();
        // The kind comes first because AddSuggestions ignores texts for any kind but the field's
        // own.
        field->SetHistoryKind(4);
        if (!history.isEmpty())
            field->AddSuggestions(4, history);
        field->resize(150, 22);
        // Shown and focused so that key clicks reach the field and the list can open beneath it.
        field->show();
        field->setFocus();
        return field;
    }

    QTemporaryDir dir;
};

TEST_F(SuggestComboBox, TypingListsMatchesAndTheListHeightFollowsTheirCount)
{
    QStringList many;
    for (int i = 0; i < 40; ++i)
        many << u"Anruf %1"_qs.arg(i);
    // Müller and MÜLLER both match "mü", so filtering ignores case, umlauts included.
    auto field = Field(many + QStringList{ u"Müller"_qs, u"MÜLLER"_qs, u"Mayer"_qs });
    struct Case {
        const char* typed;
        int items;
        int rows;
    } cases[] = { { "mü", 2, 3 }, { "an", 40, 15 }, { "x", 0, 1 } };
    int oneRow = 0;
    for (const Case& c : cases) {
        field->clear();
        Type(field.get(), QString::fromUtf8(c.typed));
        ASSERT_TRUE(field->IsListOpen()) << c.typed;
        QListWidget* list = field->List();
        EXPECT_EQ(list->count(), c.items) << c.typed;
        // The inner height must be a whole number of rows, each as high as the delegate reports.
        const int inner = list->height() - 2 * list->frameWidth();
        if (c.rows == 1) {
            oneRow = inner;
        } else {
            EXPECT_EQ(inner % c.rows, 0) << c.typed;
        }
        // Without items there is no row 0 to measure.
        if (c.items > 0) {
            EXPECT_EQ(inner / c.rows, list->sizeHintForRow(0)) << c.typed;
        }
    }
    EXPECT_GT(oneRow, 0);
}

TEST_F(SuggestComboBox, KeysWalkTakeAndCloseTheList)
{
    auto field = Field({ u"Müller"_qs, u"Mayer"_qs, u"Maier"_qs });
    Type(field.get(), u"ma"_qs);
    ASSERT_EQ(field->List()->count(), 2);
    // No row is current yet, so Down takes row 0, which here is Maier.
    QTest::keyClick(field.get(), Qt::Key_Down);
    EXPECT_EQ(field->text(), u"Maier"_qs);
    QTest::keyClick(field.get(), Qt::Key_Down);
    EXPECT_EQ(field->text(), u"Mayer"_qs);
    QTest::keyClick(field.get(), Qt::Key_Up);
    EXPECT_EQ(field->text(), u"Maier"_qs);
    EXPECT_EQ(field->List()->count(), 2); // walking does not filter again

    QTest::keyClick(field.get(), Qt::Key_Escape);
    EXPECT_FALSE(field->IsListOpen());
    // Escape keeps the text that the walk put into the field.
    EXPECT_EQ(field->text(), u"Maier"_qs);

    // One Enter with the list open takes the chosen row, closes the list and reaches the
    // field's owner with the row's text (the journal searches then).
    field->clear();
    Type(field.get(), u"mü"_qs);
    QTest::keyClick(field.get(), Qt::Key_Down);
    QStringList entered;
    // Records returnPressed to show that one Enter both closes the list and reaches the field.
    QObject::connect(field.get(), &QLineEdit::returnPressed, [&] { entered << field->text(); });
    QTest::keyClick(field.get(), Qt::Key_Return);
    EXPECT_FALSE(field->IsListOpen());
    EXPECT_EQ(field->text(), u"Müller"_qs);
    EXPECT_EQ(entered, QStringList{u"Müller"_qs});
}

// A suggestion wider than the set list width widens the list to its whole text in the bold
// list font plus 20.
TEST_F(SuggestComboBox, ALongSuggestionWidensTheList)
{
    const QString longText = u"Hausverwaltung Meier-Lüdenscheid"_qs;
    auto field = Field({longText, u"Hausmeister"_qs});
    QFont tahoma(u"Tahoma"_qs);
    tahoma.setPixelSize(12);
    field->setFont(tahoma);
    field->ListWidth = 200;
    Type(field.get(), u"hau"_qs);
    ASSERT_TRUE(field->IsListOpen());
    QFont bold = field->List()->font();
    bold.setBold(true);
    const int needed = QFontMetrics(bold).horizontalAdvance(longText) + 20;
    // Guards the premise: without a wider text, the check below would prove nothing.
    ASSERT_GT(needed, 200) << "the text must be wider than the set width";
    EXPECT_EQ(field->List()->width(), needed);

    field->clear();
    Type(field.get(), u"hausm"_qs);
    ASSERT_EQ(field->List()->count(), 1);
    EXPECT_EQ(field->List()->width(), 200) << "short texts keep the set width";
}

// The open list is a window of its own: it moves with the field's window and closes when that
// window hides.
TEST_F(SuggestComboBox, TheListStaysAtItsFieldWhenTheWindowMoves)
{
    QWidget window;
    window.resize(300, 200);
    auto* field = new TSuggestComboBox(&window);
    field->SetHistoryKind(4);
    field->AddSuggestions(4, {u"Mayer"_qs, u"Maier"_qs});
    field->setGeometry(40, 30, 150, 22);
    window.move(100, 100);
    window.show();
    // Waits for the window so that mapToGlobal gives real screen positions.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Type(field, u"ma"_qs);
    ASSERT_TRUE(field->IsListOpen());
    const auto underField = [&] { return field->mapToGlobal(QPoint(0, field->height())); };
    EXPECT_EQ(field->List()->pos(), underField());

    const QPoint before = underField();
    window.move(window.pos() + QPoint(60, 40));
    // The move reaches the window asynchronously; waiting until the field's screen point changes
    // avoids checking too early.
    ASSERT_TRUE(QTest::qWaitFor([&] { return underField() != before; }, 5000));
    EXPECT_TRUE(field->IsListOpen());
    EXPECT_EQ(field->List()->pos(), underField());

    window.hide();
    // Hiding the window sends the Hide event, which the field's filter turns into a closed list.
    EXPECT_FALSE(field->IsListOpen());
}

// Pasting opens the list as typing does: by key and through the edit menu's slot.
TEST_F(SuggestComboBox, PastingListsMatches)
{
    const std::function<void(TSuggestComboBox*)> ways[] = {
        [](TSuggestComboBox* field) { QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier); },
        [](TSuggestComboBox* field) { QMetaObject::invokeMethod(field, "paste"); },
    };
    for (const auto& paste : ways) {
        // A fresh field for each way, so the second way does not build on the first field's open
        // list.
        auto field = Field({ u"Müller"_qs, u"Mayer"_qs, u"Maier"_qs });
        QGuiApplication::clipboard()->setText(u"ma"_qs);
        paste(field.get());
        EXPECT_EQ(field->text(), u"ma"_qs);
        ASSERT_TRUE(field->IsListOpen());
        EXPECT_EQ(field->List()->count(), 2);
    }
}

TEST_F(SuggestComboBox, TypingOverASelectedTextFiltersFromTheNextKeyOn)
{
    auto field = Field({ u"Mayer"_qs, u"Berger"_qs });
    Type(field.get(), u"ma"_qs);
    ASSERT_EQ(field->List()->count(), 1);
    field->selectAll();
    // The whole text is selected, so this first key keeps the suggestions for "ma".
    QTest::keyClick(field.get(), Qt::Key_B);
    EXPECT_EQ(field->text(), u"b"_qs);
    EXPECT_EQ(field->List()->count(), 1);
    EXPECT_EQ(field->List()->item(0)->text(), u"Mayer"_qs);
    // The second key filters by "be".
    QTest::keyClick(field.get(), Qt::Key_E);
    ASSERT_EQ(field->List()->count(), 1);
    EXPECT_EQ(field->List()->item(0)->text(), u"Berger"_qs);

    // Deleting the whole text opens the list without the suggestions of the text deleted.
    QTest::keyClick(field.get(), Qt::Key_Escape);
    field->selectAll();
    // Backspace over the whole text opens the list empty instead of showing the old matches.
    QTest::keyClick(field.get(), Qt::Key_Backspace);
    EXPECT_TRUE(field->text().isEmpty());
    ASSERT_TRUE(field->IsListOpen());
    EXPECT_EQ(field->List()->count(), 0);
}

TEST_F(SuggestComboBox, WithoutAHistoryFileTheTypedTextStays)
{
    // No texts are added, so no file exists for this field.
    auto field = Field();
    Type(field.get(), u"ab"_qs);
    QTest::keyClick(field.get(), Qt::Key_Escape);
    // LoadHistory finds no file and empties the history, but the text typed so far stays.
    Type(field.get(), u"c"_qs);
    EXPECT_EQ(field->text(), u"abc"_qs);
    EXPECT_TRUE(field->IsListOpen());
}

TEST_F(SuggestComboBox, FieldsOfOneKindShareAdditionsThroughTheFile)
{
    auto first = Field();
    auto second = Field();
    // The padded name is stored trimmed.
    first->AddSuggestions(4, { u"030 123"_qs, u" Müller "_qs });
    // Kind-4 fields ignore a kind-3 addition.
    first->AddSuggestions(3, { u"other kind"_qs });
    // The second field never added anything; it holds these texts because AddSuggestions made it
    // reread the file.
    EXPECT_EQ(second->History().Items(), (std::set<QString>{ u"030 123"_qs, u"Müller"_qs }));

    QFile file(first->HistoryFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // One text per line, each ending in CRLF, in a single-byte encoding.
    EXPECT_EQ(file.readAll(), QByteArray("030 123\r\nM\xfcller\r\n"));
    // The file name joins the folder, a SuggestFind subfolder, the prefix and the kind.
    EXPECT_TRUE(first->HistoryFileName().endsWith(u"/SuggestFind/{P}.SFH4.TXT"_qs));
}

TEST_F(SuggestComboBox, ContextItemClearsTheHistoryAndItsFile)
{
    auto field = Field({ u"Müller"_qs });
    TSuggestPopupMenu* menu = field->PopupMenu();
    menu->SetPopupComponent(field.get());
    // Popping up runs PreparePopup, which adds the clear item; the menu is hidden again at once.
    menu->Popup(QPoint(5, 5));
    menu->hide();
    QAction* clear = menu->actions().last();
    EXPECT_EQ(clear->text(), u"<b>Vorschläge</b> löschen"_qs);
    EXPECT_TRUE(clear->isEnabled());
    clear->trigger();
    EXPECT_EQ(field->History().Count(), 0);
    QFile file(field->HistoryFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file remains, written empty.
    EXPECT_EQ(file.size(), 0);
}

// The application's edit menu, which serves every other field, leaves the field its own menu.
TEST_F(SuggestComboBox, RightClickShowsTheFieldsOwnMenu)
{
    TContextMenus menus;
    auto field = Field({ u"Müller"_qs });
    QWidget* shown = nullptr;
    QPoint shownAt;
    // Queued to run once the popup shows: it records which popup opened and where, then closes it.
    QTimer::singleShot(0, [&] {
        shown = QApplication::activePopupWidget();
        if (shown) {
            shownAt = shown->pos();
            shown->close();
        }
    });
    // The screen point of the click as the window system tells it, which the field's own
    // mapping may not know yet (a window manager moved the window).
    const QPoint screenPoint(120, 90);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), screenPoint);
    QApplication::sendEvent(field.get(), &event);
    QTest::qWait(20);
    ASSERT_EQ(shown, field->PopupMenu());
    EXPECT_EQ(shownAt, screenPoint);
    const QList<QAction*> items = field->PopupMenu()->actions();
    // The base items plus the separator and the clear item.
    ASSERT_EQ(items.size(), TTextoxPopupMenu::FixedItemCount + 2);
    EXPECT_TRUE(items.at(items.size() - 2)->isSeparator());
    EXPECT_EQ(items.last()->text(), u"<b>Vorschläge</b> löschen"_qs);
    EXPECT_TRUE(items.last()->isEnabled());
    EXPECT_FALSE(field->PopupMenu()->SymbolItem()->isVisible());
    EXPECT_TRUE(field->PopupMenu()->CopyItem()->isVisible()) << "the edit items stay";
}

TEST_F(SuggestComboBox, GreyPlaceholderOnlyWithoutFocusAndText)
{
    QWidget window;
    auto* field = new TSuggestComboBox(&window);
    auto* other = new QLineEdit(&window);
    field->setGeometry(0, 0, 150, 22);
    other->setGeometry(0, 30, 150, 22);
    window.show();
    // Focus is elsewhere, so the empty field draws its placeholder.
    other->setFocus();
    const auto greyPixels = [&] {
        const QImage image = field->grab().toImage();
        int grey = 0;
        // Inside the frame, right of where a typed "x" would stand.
        for (int y = 3; y < image.height() - 3; ++y) {
            for (int x = 30; x < image.width() - 3; ++x) {
                const QColor c = image.pixelColor(x, y);
                // Counts pixels whose red, green and blue are equal and between 90 and 180, around
                // the placeholder's grey of 128.
                grey += c.red() == c.green() && c.green() == c.blue() && c.red() > 90 && c.red() < 180;
            }
        }
        return grey;
    };
    EXPECT_GT(greyPixels(), 20);
    field->setText(u"x"_qs);
    // With text in the field, the placeholder is no longer drawn.
    EXPECT_LT(greyPixels(), 20);
}

} // namespace
