/*
 * Tests the edit menu and the application-wide context-menu filter. PreparedOver pops a fresh menu
 * over a field and reads which items are enabled. Table-driven cases cover the enabling rules and
 * each edit action on a line edit. Further tests cover symbol insertion through the picker, a
 * field deleted before a click, a subclass rebuilding its items, and right clicks on text fields
 * bringing up the shared menu.
 */
#include "uikit/editmenu/contextmenus.h"
#include "uikit/editmenu/editpopupmenu.h"
#include "uikit/editmenu/symboldialog.h"
#include "uikit/ownermenus/menuitem.h"
#include "tests/support/tempenv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <memory>

namespace qn {
namespace {

// Enabled state of the five clickable items; the defaulted comparison checks a whole case at once.
struct TEnabled {
    bool cut, copy, paste, selectAll, symbol;
    bool operator==(const TEnabled&) const = default;
};

TEnabled EnabledItems(TTextoxPopupMenu& menu)
{
    return {menu.CutItem()->isEnabled(), menu.CopyItem()->isEnabled(), menu.PasteItem()->isEnabled(),
            menu.SelectAllItem()->isEnabled(), menu.SymbolItem()->isEnabled()};
}

TEnabled PreparedOver(QWidget& target)
{
    TTextoxPopupMenu menu;
    menu.SetPopupComponent(&target);
    // Popping up runs PreparePopup, which sets the enabled states; the menu is hidden again
    // straight away.
    menu.Popup(QPoint(10, 10));
    const TEnabled enabled = EnabledItems(menu);
    menu.hide();
    return enabled;
}

TEST(EditPopupMenu, ItemsAreEnabledByTheField)
{
    struct TCase {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
        TEnabled expected;
    };
    auto line = [](bool readOnly, bool selected, bool password) {
        return [=] {
            auto edit = std::make_unique<QLineEdit>(QStringLiteral("Hallo"));
            edit->setReadOnly(readOnly);
            if (password)
                edit->setEchoMode(QLineEdit::Password);
            if (selected)
                edit->selectAll();
            return std::unique_ptr<QWidget>(std::move(edit));
        };
    };
    // The password case keeps paste and symbol enabled but disables cut and copy despite the
    // selection. The push button has no readOnly property and so counts as read-only.
    const TCase cases[] = {
        {"editable, nothing selected", line(false, false, false), {false, false, true, true, true}},
        {"editable with a selection", line(false, true, false), {true, true, true, true, true}},
        {"read-only with a selection", line(true, true, false), {false, true, false, true, false}},
        {"read-only without a selection", line(true, false, false), {false, false, false, true, false}},
        {"password with a selection", line(false, true, true), {false, false, true, true, true}},
        {"text edit with a selection",
         [] {
             auto edit = std::make_unique<QTextEdit>(QStringLiteral("Text"));
             edit->selectAll();
             return std::unique_ptr<QWidget>(std::move(edit));
         },
         {true, true, true, true, true}},
        {"read-only plain text edit",
         [] {
             auto edit = std::make_unique<QPlainTextEdit>(QStringLiteral("Text"));
             edit->setReadOnly(true);
             return std::unique_ptr<QWidget>(std::move(edit));
         },
         {false, false, false, true, false}},
        {"no read-only property",
         [] { return std::unique_ptr<QWidget>(std::make_unique<QPushButton>(QStringLiteral("Knopf"))); },
         {false, false, false, true, false}},
    };
    for (const TCase& c : cases) {
        auto target = c.make();
        const TEnabled enabled = PreparedOver(*target);
        EXPECT_TRUE(enabled == c.expected) << c.name;
    }
}

TEST(EditPopupMenu, ItemsActOnALineEdit)
{
    QApplication::clipboard()->setText(QStringLiteral("Ablage"));
    QLineEdit edit(QStringLiteral("Hallo Welt"));
    TTextoxPopupMenu menu;
    menu.SetPopupComponent(&edit);
    // The cases run in order on one field and clipboard, each starting where the previous one left
    // off. Cutting from position 5 leaves "Hallo" and puts " Welt" on the clipboard, which paste
    // then puts at position 0.
    const struct {
        const char* name;
        std::function<void()> before;
        ToxMenuItem* item;
        const char* text;
        const char* clipboard;
    } cases[] = {
        {"select all", [&] { edit.deselect(); }, menu.SelectAllItem(), "Hallo Welt", "Ablage"},
        {"copy", [&] { edit.setSelection(0, 5); }, menu.CopyItem(), "Hallo Welt", "Hallo"},
        {"cut", [&] { edit.setSelection(5, 5); }, menu.CutItem(), "Hallo", " Welt"},
        {"paste", [&] { edit.setCursorPosition(0); }, menu.PasteItem(), " WeltHallo", " Welt"},
    };
    for (const auto& c : cases) {
        c.before();
        c.item->trigger();
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8(c.clipboard)) << c.name;
    }
    // After the paste nothing is selected, so the final select all is seen to select the whole
    // text.
    EXPECT_EQ(edit.selectedText(), QString());
    menu.SelectAllItem()->trigger();
    EXPECT_EQ(edit.selectedText(), edit.text());
}

TEST(EditPopupMenu, SymbolGoesIntoTheFieldAndNotOnTheClipboard)
{
    test::TempEnv env;
    QApplication::clipboard()->setText(QStringLiteral("vorher"));
    QLineEdit edit(QStringLiteral("ab"));
    edit.setCursorPosition(1);
    TTextoxPopupMenu menu;
    menu.SetSettingsFolder(env.path(QStringLiteral("cfg/")));
    menu.SetPopupComponent(&edit);
    menu.SymbolItem()->trigger();
    TSymbolDlg* dialog = menu.SymbolDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    QTableWidget* grid = dialog->Grid();
    // The cell is found by its text and scrolled into view so that the click positions land on it.
    const QList<QTableWidgetItem*> half = grid->findItems(QStringLiteral("½"), Qt::MatchExactly);
    ASSERT_FALSE(half.isEmpty());
    grid->scrollToItem(half.front());
    const QPoint cell = grid->visualItemRect(half.front()).center();
    // The single click makes the cell current; the double click then chooses it through the
    // cellDoubleClicked connection.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_EQ(edit.text(), QStringLiteral("a½b"));
    // The symbol went in at the cursor between 'a' and 'b', leaving the cursor after it at 2.
    EXPECT_EQ(edit.cursorPosition(), 2);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("vorher"));
    // A single undo removes the insertion, so it went in as one edit.
    edit.undo();
    EXPECT_EQ(edit.text(), QStringLiteral("ab"));

    // The field's limits hold.
    edit.setMaxLength(2);
    // With a length limit of 2 and two characters already present, the insertion is refused and
    // the text stays.
    menu.InsertText(QStringLiteral("½"));
    EXPECT_EQ(edit.text(), QStringLiteral("ab"));
}

TEST(EditPopupMenu, AFieldGoneBeforeTheClickIsLeftAlone)
{
    TTextoxPopupMenu menu;
    auto edit = std::make_unique<QLineEdit>(QStringLiteral("weg"));
    edit->selectAll();
    menu.SetPopupComponent(edit.get());
    menu.Popup(QPoint(5, 5));
    menu.hide();
    edit.reset();
    // PopupComponent becomes null once the field is deleted, so the click handlers find no target
    // and return early.
    EXPECT_EQ(menu.PopupComponent(), nullptr);
    EXPECT_NO_THROW(menu.CutItem()->trigger());
    EXPECT_NO_THROW(menu.InsertText(QStringLiteral("x")));
}

// A program's context menu: the edit items hidden, its own items rebuilt on each popup.
class THistoryLikeMenu : public TTextoxPopupMenu {
public:
    // Tag of the last clicked extra item, or -1 before any click.
    int clicked = -1;

protected:
    void PreparePopup() override
    {
        TTextoxPopupMenu::PreparePopup();
        ClearExtraItems();
        ShowEditItems(false);
        SymbolItem()->setVisible(false);
        SetBannerCaption(QStringLiteral("Verlauf"));
        // Two extras are added each round, after the previous round's have been cleared.
        for (int tag : {1, 2})
            AddItem(QStringLiteral("Nummer %1").arg(tag), tag, {}, [this](ToxMenuItem& item) { clicked = item.Tag(); });
    }
};

TEST(EditPopupMenu, DescendantsRebuildTheirItemsOnEveryPopup)
{
    THistoryLikeMenu menu;
    for (int round = 0; round < 2; ++round) {
        menu.Popup(QPoint(5, 5));
        menu.hide();
    }
    // Two popups still leave only two extras, so ClearExtraItems removed the first round's items.
    ASSERT_EQ(menu.actions().size(), TTextoxPopupMenu::FixedItemCount + 2);
    EXPECT_FALSE(menu.CutItem()->isVisible());
    EXPECT_EQ(menu.Banner()->Caption(), QStringLiteral("Verlauf"));
    // The last action is the item tagged 2, whose handler stores its tag.
    menu.actions().last()->trigger();
    EXPECT_EQ(menu.clicked, 2);
}

TEST(ContextMenus, AFieldShowsOurMenuNeverQtsOwn)
{
    TContextMenus menus;
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind);
        std::unique_ptr<QWidget> field;
        QWidget* receiver = nullptr;
        if (kind == 0) {
            field = std::make_unique<QLineEdit>(QStringLiteral("Text"));
            receiver = field.get();
        } else {
            auto edit = std::make_unique<QPlainTextEdit>(QStringLiteral("Text"));
            // A plain text edit gets its mouse events on its viewport, so the event goes there and
            // the filter must map it back to the edit.
            receiver = edit->viewport();
            field = std::move(edit);
        }
        field->show();
        QWidget* shown = nullptr;
        // Whatever pops up is noted and closed, so a nested menu loop would end too.
        QTimer::singleShot(0, [&] {
            shown = QApplication::activePopupWidget();
            if (shown)
                shown->close();
        });
        // The event is sent straight to the receiver, so the application filter sees it before the
        // field does.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), receiver->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(receiver, &event);
        QTest::qWait(20);
        EXPECT_EQ(shown, &menus.EditMenu());
        // The menu is aimed at the edit itself, not at the viewport that received the event.
        EXPECT_EQ(menus.EditMenu().PopupComponent(), field.get());
    }
}

} // namespace
} // namespace qn
