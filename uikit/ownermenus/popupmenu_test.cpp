/*
 * Shows popup menus for real and checks what can be seen from outside. It covers one preparation
 * per showing whichever way the menu opens, placement by alignment, handler exceptions kept inside
 * the menu, and typed letters that skip hidden items and ignore markup. It also covers submenu
 * banner captions and a menu bar passing its settings to its menus.
 */
#include "uikit/ownermenus/menubar.h"
#include "uikit/ownermenus/menuitem.h"
#include "uikit/ownermenus/popupmenu.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

namespace qn {
namespace {

TEST(PopupMenu, PreparationRunsOncePerShowing)
{
    ToxPopupMenu menu;
    menu.AddItem(QStringLiteral("Eins"));
    int runs = 0;
    menu.OnPopup = [&] { ++runs; };
    menu.Popup(QPoint(100, 100));
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(runs, 1);
    menu.hide();
    // Lower-case popup bypasses Popup, so this preparation comes from the aboutToShow handler.
    menu.popup(QPoint(100, 100));
    EXPECT_EQ(runs, 2);
    menu.hide();
}

TEST(PopupMenu, AlignmentPlacesTheMenuAroundThePoint)
{
    for (auto alignment : {ToxPopupMenu::TAlignment::Left, ToxPopupMenu::TAlignment::Right,
                           ToxPopupMenu::TAlignment::Center}) {
        ToxPopupMenu menu;
        menu.AddItem(QStringLiteral("Ein recht langer Eintrag"));
        menu.SetAlignment(alignment);
        menu.Popup(QPoint(400, 100));
        const int width = menu.width();
        // The left edge is expected at the point, one width left of it, or half a width left of
        // it.
        const int expected = alignment == ToxPopupMenu::TAlignment::Left    ? 400
                             : alignment == ToxPopupMenu::TAlignment::Right ? 400 - width
                                                                            : 400 - width / 2;
        EXPECT_EQ(menu.pos().x(), expected);
        menu.hide();
    }
}

TEST(PopupMenu, HandlerExceptionsStayInsideTheMenu)
{
    ToxPopupMenu menu;
    ToxMenuItem* item = menu.AddItem(QStringLiteral("Fehler"));
    // Both handlers throw, and neither exception may escape the calls below.
    item->OnClick = [](ToxMenuItem&) { throw std::runtime_error("kaputt"); };
    menu.OnPopup = [] { throw std::runtime_error("kaputt"); };
    EXPECT_NO_THROW(menu.Popup(QPoint(10, 10)));
    EXPECT_NO_THROW(item->trigger());
    menu.hide();
}

TEST(PopupMenu, TypedLettersRunTheVisibleMatch)
{
    ToxPopupMenu menu;
    // The hidden item also starts with K and must not run.
    ToxMenuItem* hidden = menu.AddItem(QStringLiteral("Kopieren"));
    hidden->setVisible(false);
    menu.AddItem(QStringLiteral("-"));
    ToxMenuItem* shown = menu.AddItem(QStringLiteral("<b>Kalender</b>"));
    QSignalSpy hiddenRuns(hidden, &QAction::triggered);
    QSignalSpy shownRuns(shown, &QAction::triggered);
    menu.Popup(QPoint(10, 10));
    // A single visible match runs that item and closes the menu.
    QTest::keyClick(&menu, Qt::Key_K);
    EXPECT_EQ(hiddenRuns.count(), 0);
    EXPECT_EQ(shownRuns.count(), 1);
    EXPECT_FALSE(menu.isVisible());

    // Two matches move the highlight instead of running one.
    ToxMenuItem* second = menu.AddItem(QStringLiteral("Kontakt"));
    // With a second K item there are now two matches, so each K press moves the highlight instead
    // of running an item.
    menu.Popup(QPoint(10, 10));
    QTest::keyClick(&menu, Qt::Key_K);
    EXPECT_EQ(menu.activeAction(), shown);
    QTest::keyClick(&menu, Qt::Key_K);
    EXPECT_EQ(menu.activeAction(), second);
    EXPECT_EQ(shownRuns.count(), 1);
    menu.hide();
}

TEST(PopupMenu, SubmenuBannerFromTheOpenerIsPlainText)
{
    ToxPopupMenu menu;
    menu.SetCaption(QStringLiteral("Oben"));
    ToxMenuItem* opener = menu.AddItem(QStringLiteral("<b>E&xtras</b>"));
    opener->AddItem(QStringLiteral("Unten"));
    auto* submenu = qobject_cast<TOwnerDrawnMenu*>(opener->menu());
    ASSERT_NE(submenu, nullptr);
    // The opener's bold markup and accelerator are removed, and the top level falls back to its
    // Caption.
    EXPECT_EQ(submenu->BannerCaption(), QStringLiteral("Extras"));
    EXPECT_EQ(menu.BannerCaption(), QStringLiteral("Oben"));
}

TEST(MenuBar, MenusDrawWithTheBarSettings)
{
    ToxMenuBar bar;
    ToxMenuItem* file = bar.AddMenu(QStringLiteral("&Datei"));
    ToxMenuItem* open = file->AddItem(QStringLiteral("Ö&ffnen"));
    bar.Font()->SetName(QStringLiteral("Verdana"));
    bar.SetColor(clYellow);
    // The bar's font and colour reach the items and their menu window.
    EXPECT_EQ(open->Font()->Name(), QStringLiteral("Verdana"));
    EXPECT_EQ(file->SubMenuColor(), clYellow);
    auto* menu = qobject_cast<TOwnerDrawnMenu*>(file->menu());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->EffectiveColor(), clYellow);
}

} // namespace
} // namespace qn
