/*
 * Checks how menu settings flow down a three-level item tree. Fonts, colour, 3D effect, banner and
 * background pass from the menu to each item below until one is set directly, which clears that
 * item's Parent flag. The font test is table-driven: each case builds a fresh TTree, runs its
 * change lambda, and then compares the three font names and the child's ParentFont flag. Further
 * tests check that object setters keep a copy of the passed object, that look rules reach a popup
 * through its published property names, and that captions split into lines at double bars.
 */
#include "uikit/look/lookapply.h"
#include "uikit/look/propcache.h"
#include "uikit/menus/captionlines.h"
#include "uikit/ownermenus/menuitem.h"
#include "uikit/ownermenus/popupmenu.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qn {
namespace {

// menu > top > child > grandchild
struct TTree {
    // menu must stay the first member, because the item pointers below are initialised in
    // declaration order and each one is built from the member before it.
    ToxPopupMenu menu;
    ToxMenuItem* top = menu.AddItem(QStringLiteral("Top"));
    ToxMenuItem* child = top->AddItem(QStringLiteral("Child"));
    ToxMenuItem* grandchild = child->AddItem(QStringLiteral("Grandchild"));
};

// Returns an owned font with only its name set. The cases hand its raw pointer to a setter and the
// font is destroyed when the lambda returns, so the checks afterwards read only what the setter
// kept of it.
std::unique_ptr<TMenuFont> Font(const char* name)
{
    auto font = std::make_unique<TMenuFont>();
    font->SetName(QString::fromLatin1(name));
    return font;
}

struct TFlowCase {
    const char* name;
    std::function<void(TTree&)> change;
    // Font names of top, child, grandchild; child's ParentFont.
    const char* topFont;
    const char* childFont;
    const char* grandchildFont;
    // The expected value of the child's ParentFont flag after the change.
    bool childParentFont;
};

TEST(MenuSettingsFlow, FontsFollowTheirParentUntilSetDirectly)
{
    // Levels that no change reaches expect "Tahoma", the name an untouched tree reports in these
    // expectations.
    const TFlowCase cases[] = {
        {"menu font reaches every level", [](TTree& t) { t.menu.Font()->SetName(QStringLiteral("Arial")); },
         "Arial", "Arial", "Arial", true},
        {"submenu font of the top item reaches the levels below",
         [](TTree& t) {
             auto verdana = Font("Verdana");
             t.top->SetSubMenuFont(verdana.get());
         },
         "Tahoma", "Verdana", "Verdana", true},
        {"direct font clears the flag and later parent changes stop at it",
         [](TTree& t) {
             // Expected result: the child keeps Courier and its flag is cleared, while the
             // grandchild still takes Verdana from the top item's submenu font.
             auto courier = Font("Courier");
             t.child->SetFont(courier.get());
             auto verdana = Font("Verdana");
             t.top->SetSubMenuFont(verdana.get());
         },
         "Tahoma", "Courier", "Verdana", false},
        {"a change inside the item's own font object counts as direct",
         [](TTree& t) {
             // Renaming the child's own font object clears ParentFont just as SetFont does. The
             // later menu font Arial then reaches the top item and the grandchild, but not the
             // child.
             t.child->Font()->SetName(QStringLiteral("Courier"));
             t.menu.Font()->SetName(QStringLiteral("Arial"));
         },
         "Arial", "Courier", "Arial", false},
        {"direct submenu font of the child passes down from there",
         [](TTree& t) {
             // The child's submenu font only affects the level below it. The child itself still
             // follows the menu's Arial and keeps ParentFont true.
             auto courier = Font("Courier");
             t.child->SetSubMenuFont(courier.get());
             t.menu.Font()->SetName(QStringLiteral("Arial"));
         },
         "Arial", "Arial", "Courier", true},
        {"setting the flag again takes the parent's value",
         [](TTree& t) {
             auto courier = Font("Courier");
             t.child->SetFont(courier.get());
             auto verdana = Font("Verdana");
             t.top->SetSubMenuFont(verdana.get());
             // Turning the flag back on takes the parent's current value at once: Courier is
             // replaced by Verdana.
             t.child->SetParentFont(true);
         },
         "Tahoma", "Verdana", "Verdana", true},
    };
    for (const TFlowCase& c : cases) {
        // Labels any failure below with the case name, because all cases share one loop.
        SCOPED_TRACE(c.name);
        // A new tree for each case keeps one case's changes out of the next.
        TTree tree;
        c.change(tree);
        EXPECT_EQ(tree.top->Font()->Name(), QString::fromLatin1(c.topFont));
        EXPECT_EQ(tree.child->Font()->Name(), QString::fromLatin1(c.childFont));
        EXPECT_EQ(tree.grandchild->Font()->Name(), QString::fromLatin1(c.grandchildFont));
        EXPECT_EQ(tree.child->ParentFont(), c.childParentFont);
    }
}

TEST(MenuSettingsFlow, ColourEffectBannerAndBackgroundFlowByKind)
{
    TTree t;
    // Four menu-level settings, each of which must reach the grandchild two levels down.
    t.menu.SetColor(clYellow);
    t.menu.SetFont3D(TOxm::ox3Raised);
    t.menu.Banner()->SetCaption(QStringLiteral("Menü"));
    t.menu.Background()->SetGradient(clRed);
    EXPECT_EQ(t.grandchild->SubMenuColor(), clYellow);
    EXPECT_EQ(t.grandchild->Font3D(), TOxm::ox3Raised);
    EXPECT_EQ(t.grandchild->SubMenuBanner()->Caption(), QStringLiteral("Menü"));
    EXPECT_EQ(t.grandchild->SubMenuBackground()->Gradient(), clRed);
    // Copies, not shared objects; the flags stay set.
    EXPECT_NE(t.grandchild->SubMenuBanner(), t.menu.Banner());
    EXPECT_TRUE(t.grandchild->ParentSubMenuBanner());

    // The child gets its own submenu colour and 3D effect before the menu changes. Aqua then holds
    // for the child and everything below it, while the grandchild's 3D effect still follows the
    // menu's Shadow: the child's own Font3D does not pass down.
    t.child->SetSubMenuColor(clAqua);
    t.child->SetFont3D(TOxm::ox3Inset);
    t.menu.SetColor(clLime);
    t.menu.SetFont3D(TOxm::ox3Shadow);
    EXPECT_EQ(t.top->SubMenuColor(), clLime);
    EXPECT_EQ(t.child->SubMenuColor(), clAqua);
    EXPECT_EQ(t.grandchild->SubMenuColor(), clAqua);
    EXPECT_FALSE(t.child->ParentSubMenuColor());
    EXPECT_EQ(t.child->Font3D(), TOxm::ox3Inset);
    EXPECT_FALSE(t.child->ParentFont3D());
    EXPECT_EQ(t.grandchild->Font3D(), TOxm::ox3Shadow);

    // Editing the top item's banner object in place counts as a direct setting. It clears the
    // item's flag, and the new caption still reaches the grandchild.
    t.top->SubMenuBanner()->SetCaption(QStringLiteral("Eigen"));
    EXPECT_FALSE(t.top->ParentSubMenuBanner());
    EXPECT_EQ(t.grandchild->SubMenuBanner()->Caption(), QStringLiteral("Eigen"));
}

TEST(MenuSettingsFlow, ObjectSettersCopyTheValue)
{
    ToxPopupMenu menu;
    auto banner = std::make_unique<ToxBanner>();
    banner->SetWidth(30);
    banner->SetCaption(QStringLiteral("Kopie"));
    menu.SetBanner(banner.get());
    // The source banner is destroyed before the checks, so the menu must hold its own copy of
    // width and caption.
    banner.reset();
    EXPECT_EQ(menu.Banner()->Width(), 30);
    EXPECT_EQ(menu.Banner()->Caption(), QStringLiteral("Kopie"));
    // AutoSize changes nothing.
    EXPECT_TRUE(menu.Banner()->AutoSize());
}

TEST(MenuSettingsFlow, LookRulesReachTheMenuByTheirNames)
{
    TTree t;
    TPropCache rules;
    // The rule names the class and then sets values separated by "<>", reaching into sub-objects
    // by dotted paths such as Font.Name.
    rules.LoadFromText(QStringLiteral("ToxPopupMenu<>Font.Name=Verdana<>Color=clWhite<>Background.Gradient=clBtnShadow"));
    QWidget form;
    // Passing the menu's own window flags keeps it a popup window while it becomes a child of the
    // form, which ApplyClassRules then walks.
    t.menu.setParent(&form, t.menu.windowFlags());
    ApplyClassRules(&form, rules);
    EXPECT_EQ(t.menu.Font()->Name(), QStringLiteral("Verdana"));
    EXPECT_EQ(t.menu.Color(), clWhite);
    EXPECT_EQ(t.menu.Background()->Gradient(), clBtnShadow);
    // Rules applied to the menu flow on to the items like any other menu-level change.
    EXPECT_EQ(t.grandchild->Font()->Name(), QStringLiteral("Verdana"));
    EXPECT_EQ(t.grandchild->SubMenuColor(), clWhite);
    // The form is declared after t, so it is destroyed first and would delete its child menu,
    // which t still owns. Detaching the menu avoids that.
    t.menu.setParent(nullptr);
}

TEST(MenuCaptionLines, SplitAndJoinOnDoubleBars)
{
    // "||" in a caption splits it into lines.
    ToxMenuItem item(QStringLiteral("Zeile 1||Zeile 2"));
    EXPECT_EQ(item.Lines(), (QStringList{QStringLiteral("Zeile 1"), QStringLiteral("Zeile 2")}));
    // The empty last line is dropped when joining, so three lines give "a||b".
    item.SetLines({QStringLiteral("a"), QStringLiteral("b"), QString()});
    EXPECT_EQ(item.text(), QStringLiteral("a||b"));
    // MultiLineCaption turns each "||" into a newline.
    EXPECT_EQ(MultiLineCaption(QStringLiteral("a||b||c")), QStringLiteral("a\nb\nc"));
}

} // namespace
} // namespace qn
