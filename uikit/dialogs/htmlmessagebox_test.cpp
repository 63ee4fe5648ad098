/*
 * Exercises THtmlMessageBox through Qt Test: keys, buttons and the window frame against the box's
 * results and focus, the input's popup list, the focus frame seen in grabbed pixels, the form
 * set-up hook and the look file, fonts and button sizes per screen, scaling, the height cap and
 * taking the foreground. Each case builds its own box on a fixed TBoxScreen, so the real monitor
 * never decides a size. Most cases replace the foreground taker, so the box neither raises nor
 * activates itself.
 */
#include "uikit/dialogs/htmlmessagebox.h"

#include "foundation/shell/shellex.h"
#include "tests/support/lookprobe.h"
#include "tests/support/recordinglauncher.h"
#include "tests/support/tempenv.h"
#include "uikit/app/formsetuphook.h"
#include "uikit/forms/formhook.h"
#include "uikit/forms/formsetup.h"
#include "uikit/widgets/htmllabel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace qn {
namespace {

// Wider than 800, so Large() holds and the larger fonts apply; the height cap is qRound(768 × 0.7)
// = 538.
const TBoxScreen wideScreen {QRect(0, 0, 1024, 768)};
// Exactly 800 wide: Large() needs more than 800, so this screen keeps the designed sizes; its
// height cap is 420.
const TBoxScreen smallScreen {QRect(0, 0, 800, 600)};

// Finds a part by object name; a missing part fails the test through EXPECT_NE but still returns
// null to the caller.
template <typename T = QWidget>
T* part(const THtmlMessageBox& box, const char* name)
{
    T* found = box.findChild<T*>(QLatin1StringView(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Each kind is one SetupMessage, SetupQuestion or SetupInput call in setUp below.
enum class BoxKind { Message, Question, Input, InputNoCancel, ListOnly, ListOnlyMissing, MessageHelp, QuestionHelp };

void setUp(THtmlMessageBox& box, BoxKind kind)
{
    const QStringList items {QStringLiteral("Köln"), QStringLiteral("Bonn"), QStringLiteral("Aachen")};
    switch (kind) {
    case BoxKind::Message: box.SetupMessage(QStringLiteral("<b>Gespeichert.</b>"), {}, QStringLiteral("Test")); break;
    case BoxKind::Question: box.SetupQuestion(QStringLiteral("<b>Wirklich</b> beenden?"), {}, {}); break;
    // The default's spaces test trimming: accepted, the box answers "Müller"; cancelled, the empty
    // string.
    case BoxKind::Input: box.SetupInput({QStringLiteral("  Müller  "), QStringLiteral("Name:"), {}, false, false, {}, {}}); break;
    case BoxKind::InputNoCancel:
        // noCancel hides Abbrechen, so Esc accepts and answers "Meier".
        box.SetupInput({QStringLiteral(" Meier "), QStringLiteral("Name:"), {}, true, false, {}, {}});
        break;
    // List-only with items: the combo is not editable, and "Bonn", the second item, selects index
    // 1, so accepting answers "1".
    case BoxKind::ListOnly: box.SetupInput({QStringLiteral("Bonn"), QStringLiteral("Ort:"), {}, false, true, items, {}}); break;
    case BoxKind::MessageHelp: box.SetupMessage(QStringLiteral("Gespeichert."), QStringLiteral("Mehr"), {}); break;
    case BoxKind::QuestionHelp: box.SetupQuestion(QStringLiteral("Beenden?"), QStringLiteral("Mehr"), {}); break;
    // "Berlin" is not among the items, so indexOf gives -1, nothing is selected and even accepting
    // answers "-1".
    case BoxKind::ListOnlyMissing:
        box.SetupInput({QStringLiteral("Berlin"), QStringLiteral("Ort:"), {}, false, true, items, {}});
        break;
    }
}

// A box of that kind, shown, that never takes the foreground.
void show(THtmlMessageBox& box, BoxKind kind)
{
    // A taker that does nothing replaces raise and activate, so the key tests do not depend on the
    // desktop granting activation.
    box.SetForegroundTaker([](QWidget*) {});
    setUp(box, kind);
    box.show();
}

// One box per row: the key goes to the named control or to the one the set-up focused, then the
// row's result, InputResult and focus are checked.
TEST(HtmlMessageBox, KeysCloseMoveOrPassAsTheBoxSays)
{
    const struct {
        const char* name;
        BoxKind kind;
        const char* focus; // object name of the control the key is given to; empty: as the box set it
        int key;
        Qt::KeyboardModifiers modifiers;
        int result;          // 0: the box stays open
        const char* input;   // expected InputResult, when not null
        // Object name of the control that must hold the focus after the key; null skips that
        // check.
        const char* focusAfter = nullptr;
    } cases[] = {
        {"a letter closes a message box", BoxKind::Message, "", Qt::Key_A, {}, kBoxClose, nullptr},
        {"Shift alone does not", BoxKind::Message, "", Qt::Key_Shift, Qt::ShiftModifier, 0, nullptr},
        {"Ctrl+C does not", BoxKind::Message, "", Qt::Key_C, Qt::ControlModifier, 0, nullptr},
        {"F1 is swallowed", BoxKind::Message, "", Qt::Key_F1, {}, 0, nullptr},
        {"Enter on Schließen", BoxKind::Message, "FB_BREAK2", Qt::Key_Return, {}, kBoxYes, nullptr},
        {"Enter on Ja", BoxKind::Question, "FB_OK", Qt::Key_Return, {}, kBoxYes, nullptr},
        {"Enter on Nein", BoxKind::Question, "FB_BREAK1", Qt::Key_Enter, {}, kBoxClose, nullptr},
        {"Esc in a question", BoxKind::Question, "FB_OK", Qt::Key_Escape, {}, kBoxClose, nullptr},
        {"a letter leaves a question open", BoxKind::Question, "FB_OK", Qt::Key_J, {}, 0, nullptr},
        {"Right moves from Ja to Nein", BoxKind::Question, "FB_OK", Qt::Key_Right, {}, 0, nullptr, "FB_BREAK1"},
        {"Left moves from Nein to Ja", BoxKind::Question, "FB_BREAK1", Qt::Key_Left, {}, 0, nullptr, "FB_OK"},
        {"Enter in the combo takes the trimmed text", BoxKind::Input, "", Qt::Key_Return, {}, kBoxYes, "Müller"},
        {"Esc with Abbrechen cancels", BoxKind::Input, "", Qt::Key_Escape, {}, kBoxClose, ""},
        {"Esc without Abbrechen accepts", BoxKind::InputNoCancel, "", Qt::Key_Escape, {}, kBoxYes, "Meier"},
        {"Right from Übernehmen to Abbrechen", BoxKind::Input, "FB_IOK", Qt::Key_Right, {}, 0, nullptr, "FB_ICANCEL"},
        {"Right stays on Übernehmen without Abbrechen", BoxKind::InputNoCancel, "FB_IOK", Qt::Key_Right, {}, 0, nullptr,
         "FB_IOK"},
        {"Enter in a list-only box gives the index", BoxKind::ListOnly, "", Qt::Key_Return, {}, kBoxYes, "1"},
        {"Esc in a list-only box gives -1", BoxKind::ListOnly, "", Qt::Key_Escape, {}, kBoxClose, "-1"},
        {"a default not in the list selects nothing", BoxKind::ListOnlyMissing, "", Qt::Key_Return, {}, kBoxYes, "-1"},
        // Enter on "Hilfe" goes to the box's own rules, as any key there does.
        {"Enter on Hilfe closes a message box", BoxKind::MessageHelp, "FBhelpS", Qt::Key_Return, {}, kBoxClose, nullptr},
        {"Enter on Hilfe answers a question", BoxKind::QuestionHelp, "FBhelpQ", Qt::Key_Return, {}, kBoxYes, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        THtmlMessageBox box(wideScreen);
        show(box, c.kind);
        // An empty name takes the widget the Setup call focused: Schließen, Ja or the combo.
        QWidget* target = *c.focus ? part(box, c.focus) : box.focusWidget();
        ASSERT_NE(target, nullptr);
        target->setFocus();
        QTest::keyClick(target, Qt::Key(c.key), c.modifiers);
        // A row with result 0 expects the box still shown and its result still QDialog's initial
        // 0.
        EXPECT_EQ(box.isVisible(), c.result == 0);
        EXPECT_EQ(box.result(), c.result);
        if (c.input) {
            EXPECT_EQ(box.InputResult(), QString::fromUtf8(c.input));
        }
        if (c.focusAfter) {
            EXPECT_EQ(box.focusWidget(), part(box, c.focusAfter));
        }
    }
}

// Esc with the input's list open closes the list and leaves the box open; the next Esc
// closes the box as usual. The key goes where the window system sends it: to the open list.
TEST(HtmlMessageBox, EscWithTheListOpenClosesOnlyTheList)
{
    // Runs for the list-only box, whose combo is not editable, and for the editable one.
    for (const BoxKind kind : {BoxKind::ListOnly, BoxKind::Input}) {
        SCOPED_TRACE(int(kind));
        THtmlMessageBox box(wideScreen);
        box.SetForegroundTaker([](QWidget*) {});
        setUp(box, kind);
        auto* combo = part<QComboBox>(box, "FINPE");
        // The plain input box has no items; two are added so its popup has rows to open.
        if (combo->count() == 0)
            combo->addItems({QStringLiteral("Köln"), QStringLiteral("Bonn")});
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        combo->showPopup();
        // The popup is its own top-level window; the key is sent there, not through the box's
        // window.
        QWindow* list = combo->view()->window()->windowHandle();
        ASSERT_TRUE(list && QTest::qWaitFor([&] { return combo->view()->isVisible(); }, 5000));
        QTest::keyClick(list, Qt::Key_Escape);
        // Waits, as the popup may close after the key event returns; meanwhile the box must stay
        // open with result 0.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !combo->view()->isVisible(); }, 5000)) << "the list stays open";
        EXPECT_TRUE(box.isVisible()) << "the box closed with " << box.result();
        EXPECT_EQ(box.result(), 0);
        // With the list closed, Esc reaches the box and answers 2, since this box shows Abbrechen.
        QTest::keyClick(box.windowHandle(), Qt::Key_Escape);
        EXPECT_FALSE(box.isVisible());
        EXPECT_EQ(box.result(), kBoxClose);
    }
}

// Thirty entries open as a list of twenty with a scroll bar, in the editable input and in the
// list-only one alike.
TEST(HtmlMessageBox, TheInputsListShowsTwentyEntriesWithAScrollBar)
{
    QStringList places;
    for (int i = 1; i <= 30; ++i)
        places.append(QStringLiteral("Ort %1").arg(i));
    for (const bool listOnly : {false, true}) {
        SCOPED_TRACE(listOnly ? "list-only" : "editable");
        THtmlMessageBox box(wideScreen);
        box.SetForegroundTaker([](QWidget*) {});
        box.SetupInput({QStringLiteral("Ort 1"), QStringLiteral("Ort:"), {}, false, listOnly, places, {}});
        auto* combo = part<QComboBox>(box, "FINPE");
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 5000));
        const int rowHeight = list->visualRect(combo->model()->index(0, 0)).height();
        ASSERT_GT(rowHeight, 0);
        // Integer division of the viewport by the first row's height: a viewport a few pixels
        // short of twenty rows counts as 19, which the range accepts.
        const int rowsShown = list->viewport()->height() / rowHeight;
        EXPECT_LE(rowsShown, 20);
        EXPECT_GE(rowsShown, 19);
        EXPECT_TRUE(list->verticalScrollBar()->isVisible()) << "no scroll bar";
        combo->hidePopup();
    }
}

// The button that has the keyboard focus shows a frame that the others lack: the one the box
// opens with and the one an arrow key moved the focus to.
TEST(HtmlMessageBox, TheFocusedButtonShowsAFocusFrame)
{
    const struct {
        const char* name;
        BoxKind kind;
        const char* from; // the button focused first (the box's own choice in the first case)
        int key;
        const char* to;
    } cases[] = {
        {"Right from Ja to Nein", BoxKind::Question, "FB_OK", Qt::Key_Right, "FB_BREAK1"},
        {"Left from Nein to Ja", BoxKind::Question, "FB_BREAK1", Qt::Key_Left, "FB_OK"},
        {"Right from Übernehmen to Abbrechen", BoxKind::Input, "FB_IOK", Qt::Key_Right, "FB_ICANCEL"},
    };
    // How many pixels along the button's edge (its outer four pixels) differ between the two.
    const auto edgeChanges = [](const QImage& a, const QImage& b) {
        int changed = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                // A pixel counts as edge when it lies within four pixels of any side; only those
                // pixels are compared.
                const bool edge = x < 4 || y < 4 || x >= a.width() - 4 || y >= a.height() - 4;
                if (edge && a.pixel(x, y) != b.pixel(x, y))
                    ++changed;
            }
        }
        return changed;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        THtmlMessageBox box(wideScreen);
        show(box, c.kind);
        // The box is activated, and the test waits for that, before any grab is taken.
        box.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
        auto* from = part<QPushButton>(box, c.from);
        auto* to = part<QPushButton>(box, c.to);
        // In the question's Right case the box already focused Ja; otherwise the starting button
        // gets the focus here.
        if (box.focusWidget() != from)
            from->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(from->hasFocus());
        // Grabs before and after the arrow key, so each button is compared with itself, focused
        // against unfocused.
        const QImage fromFocused = from->grab().toImage();
        const QImage toPlain = to->grab().toImage();
        QTest::keyClick(from, Qt::Key(c.key));
        ASSERT_TRUE(to->hasFocus());
        const QImage fromPlain = from->grab().toImage();
        const QImage toFocused = to->grab().toImage();
        // The ring is the button's perimeter in pixels: for a 93 × 25 button, 2 × (93 + 25) = 236,
        // so more than 118 edge pixels must change between the two grabs.
        const int ring = 2 * (to->width() + to->height());
        EXPECT_GT(edgeChanges(toPlain, toFocused), ring / 2) << "the focused button shows no frame";
        EXPECT_GT(edgeChanges(fromFocused, fromPlain), ring / 2) << "the frame stays where the focus was";
    }
}

// Buttons answer their own result; close() answers 2 in every mode, even for InputNoCancel, where
// Esc would answer 1.
TEST(HtmlMessageBox, ButtonsAndTheWindowFrameGiveTheResults)
{
    const struct {
        BoxKind kind;
        const char* button; // empty: closed through the window frame
        int result;
    } cases[] = {
        {BoxKind::Question, "FB_OK", kBoxYes},       {BoxKind::Question, "FB_BREAK1", kBoxClose},
        {BoxKind::Message, "FB_BREAK2", kBoxClose},  {BoxKind::Input, "FB_IOK", kBoxYes},
        {BoxKind::Input, "FB_ICANCEL", kBoxClose},   {BoxKind::Question, "", kBoxClose},
        {BoxKind::InputNoCancel, "", kBoxClose},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        THtmlMessageBox box(wideScreen);
        show(box, c.kind);
        if (*c.button)
            QTest::mouseClick(part<QPushButton>(box, c.button), Qt::LeftButton);
        else
            box.close();
        EXPECT_FALSE(box.isVisible());
        EXPECT_EQ(box.result(), c.result);
    }
}

TEST(HtmlMessageBox, PanelsHelpButtonsAndCaption)
{
    TFormSetupHook setupHook; // the program's form set-up sees the box once, with code 1
    QList<std::pair<QString, int>> setUpForms;
    setupHook.Set([&setUpForms](QWidget* form, int code) {
        // Records each form's LookClass class info with its code; for the box that is TFVZ_BOX
        // from its Q_CLASSINFO.
        setUpForms.append({QString::fromLatin1(form->metaObject()->classInfo(
                               form->metaObject()->indexOfClassInfo("LookClass")).value()),
            code});
    });
    THtmlMessageBox question(wideScreen);
    // The constructor alone has made the one call, before any Setup call.
    EXPECT_EQ(setUpForms, (QList<std::pair<QString, int>>{{QStringLiteral("TFVZ_BOX"), 1}}));
    question.SetupQuestion(QStringLiteral("Frage"), {}, QStringLiteral("Titel"));
    EXPECT_EQ(question.windowTitle(), u"Titel");
    EXPECT_TRUE(part(question, "Pquestion")->isVisibleTo(&question));
    EXPECT_FALSE(part(question, "Pmsg")->isVisibleTo(&question));
    EXPECT_FALSE(part(question, "FBhelpQ")->isVisibleTo(&question)); // no help text, no "Hilfe"
    EXPECT_EQ(part<QPushButton>(question, "FB_OK")->text(), u"Ja");
    EXPECT_EQ(part<QPushButton>(question, "FB_BREAK1")->text(), u"Nein");
    // SetupQuestion leaves the focus on Ja.
    EXPECT_EQ(question.focusWidget(), part(question, "FB_OK"));

    THtmlMessageBox input(wideScreen);
    input.SetupInput({{}, QStringLiteral("Name:"), QStringLiteral("Hilfe"), true, false, {}, {}});
    // A help text shows Hilfe in the input panel, while noCancel hides Abbrechen.
    EXPECT_TRUE(part(input, "FB_HELPI")->isVisibleTo(&input));
    EXPECT_FALSE(part(input, "FB_ICANCEL")->isVisibleTo(&input));
    EXPECT_EQ(part<QPushButton>(input, "FB_IOK")->text(), u"Übernehmen");
    auto* combo = part<QComboBox>(input, "FINPE");
    EXPECT_EQ(combo->maxVisibleItems(), 20);
    EXPECT_EQ(combo->placeholderText(), u"Eingabe");
    // The strip above the buttons fits the combo.
    EXPECT_EQ(part(input, "FlatPanel1")->height(), combo->height() + 4);
}

TEST(HtmlMessageBox, TheLookReachesTheFormItsTextsButtonsAndTheInputStrip)
{
    test::TempEnv env;
    // Each CR LF-ended line names a look class and its properties; the checks below expect
    // TFVZ_BOX on the box, TVZHTM on the texts, TFlatButton on every button, TFlatPanel on the
    // strip FlatPanel1 and TLabel on Label1.
    test::TLookProbe look("TFVZ_BOX<>Color=clCream<>Font.Name=Verdana\r\n"
                          "TVZHTM<>Font.Color=clNavy<>Color=clMoneyGreen\r\n"
                          "TFlatButton<>Color=clGold<>Font.Color=clMaroon\r\n"
                          "TFlatPanel<>Color=clSkyBlue\r\n"
                          "TLabel<>Font.Name=Arial\r\n");
    constexpr TColor clCream = 0x00F0FBFF, clMoneyGreen = 0x00C0DCC0, clSkyBlue = 0x00F0CAA6, clGold = 0x0079E1FF;
    THtmlMessageBox box(smallScreen);
    box.SetupInput({{}, QStringLiteral("Name:"), QStringLiteral("Hilfe"), false, false, {}, {}});
    EXPECT_EQ(box.palette().color(QPalette::Window), ColorToQColor(clCream));
    EXPECT_EQ(box.font().family(), u"Verdana");
    EXPECT_EQ(box.MessageLabel()->FontColor(), clNavy);
    EXPECT_EQ(box.MessageLabel()->Color(), clMoneyGreen);
    // FB_OK and FB_BREAK2 sit on panels that an input box hides, yet the look reaches them too.
    for (const char* name : {"FB_IOK", "FB_ICANCEL", "FB_HELPI", "FB_OK", "FB_BREAK2"}) {
        EXPECT_EQ(part(box, name)->palette().color(QPalette::Button), ColorToQColor(clGold)) << name;
        EXPECT_EQ(part(box, name)->palette().color(QPalette::ButtonText), ColorToQColor(clMaroon)) << name;
    }
    EXPECT_EQ(part(box, "FlatPanel1")->palette().color(QPalette::Window), ColorToQColor(clSkyBlue));
    EXPECT_EQ(part(box, "Label1")->font().family(), u"Arial");
}

// The program's form set-up runs first, on the box as designed; the box's own steps come
// after it: the large screen's font sizes, the input strip fitted to its field as the look left
// it, the button panels' colour.
TEST(HtmlMessageBox, TheFormSetUpRunsFirstAndTheBoxsOwnStepsFollowIt)
{
    test::TempEnv env;
    test::TLookProbe look("TFVZ_BOX<>Font.Size=12\r\n"
                          "TVZHTM<>Font.Size=14\r\n"
                          "TComboBox<>Font.Size=20\r\n"
                          "TFVZ_BOX.Pmsg<>Color=clRed\r\n");
    // What the form set-up sees when it runs: the box's point size and the width of Panel2, the
    // panel that holds Schließen.
    struct Seen {
        int formPoints = 0;
        int closePanelWidth = 0;
    } seen;
    // Records first, then applies the set-up, so seen holds the box as the constructor built it.
    TFormSetupHook::Instance()->Set([&seen](QWidget* form, int code) {
        seen = {form->font().pointSize(), form->findChild<QWidget*>(QStringLiteral("Panel2"))->width()};
        ApplyFormSetup(form, code);
    });
    const struct {
        const TBoxScreen& screen;
        int formPoints;
        int labelPoints;
    } cases[] = {
        {wideScreen, 9, 10}, // the large screen's sizes replace the look's
        {smallScreen, 12, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen.geometry.width());
        THtmlMessageBox box(c.screen);
        // The set-up saw the constructor's Tahoma 8, not the look's 12, on either screen.
        EXPECT_EQ(seen.formPoints, 8);
        // 89 is Panel2's width on the small screen; on the wide screen it later grows to 97, so
        // the widening comes after the set-up.
        EXPECT_EQ(seen.closePanelWidth, 89);
        box.SetupInput({{}, QStringLiteral("Name:"), QStringLiteral("Hilfe"), false, false, {}, {}});
        // On the small screen the look's 12 and 14 survive unchanged; the wide screen ends with 9
        // and 10.
        EXPECT_EQ(box.font().pointSize(), c.formPoints);
        EXPECT_EQ(box.MessageLabel()->font().pointSize(), c.labelPoints);
        EXPECT_EQ(part(box, "HTMLabelHelp")->font().pointSize(), c.labelPoints);

        auto* combo = part<QComboBox>(box, "FINPE");
        // The combo keeps the look's 20 points on both screens, and the strip is then fitted to
        // the combo's resulting height.
        EXPECT_EQ(combo->font().pointSize(), 20);
        EXPECT_GE(combo->height(), combo->sizeHint().height());
        QWidget* strip = part(box, "FlatPanel1");
        EXPECT_EQ(strip->height(), combo->height() + 4);
        for (const char* name : {"FB_ICANCEL", "FB_IOK", "FB_HELPI"}) {
            QWidget* button = part(box, name);
            // Each input button starts at or below the strip's bottom, measured in Pinput's
            // coordinates.
            EXPECT_GE(button->mapTo(part(box, "Pinput"), QPoint(0, 0)).y(), strip->height()) << name;
        }
        // The look's clRed for Pmsg does not survive: all three button panels end with clBtnFace.
        for (const char* name : {"Pmsg", "Pquestion", "Pinput"})
            EXPECT_EQ(part(box, name)->palette().color(QPalette::Window), ColorToQColor(clBtnFace)) << name;
    }
}

TEST(HtmlMessageBox, HelpUnfoldsUnderTheTextAndGrowsTheBox)
{
    THtmlMessageBox box(wideScreen);
    box.SetupQuestion(QStringLiteral("Daten löschen?"), QStringLiteral("Gelöscht wird:<br>alles\r\nund mehr"), {});
    box.show();
    auto* help = part<QPushButton>(box, "FBhelpQ");
    ASSERT_TRUE(help->isVisible());
    // Height and text bottom before unfolding, to measure the growth.
    const int before = box.height();
    const int textBottom = box.MessageLabel()->geometry().bottom();
    QTest::mouseClick(help, Qt::LeftButton);
    auto* helpLabel = part<THtmlLabel>(box, "HTMLabelHelp");
    // The help went through PrepareBoxText: both <br> and CR LF became <br>.
    EXPECT_EQ(helpLabel->HTMLText(), u"Gelöscht wird:<br>alles<br>und mehr");
    auto* panel = part(box, "FP_help");
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(help->isVisible());
    // The panel is the help label's height for the box width plus 5; the wide screen's cap of 538
    // leaves room, so the box grows by exactly that.
    EXPECT_EQ(panel->height(), helpLabel->heightForWidth(box.width()) + 5);
    EXPECT_EQ(box.height(), before + panel->height());
    // QRect::bottom() is y + height - 1, hence the + 1: the panel starts right under the text, and
    // the question panel starts 2 pixels under the panel.
    EXPECT_EQ(panel->y(), textBottom + 1);
    EXPECT_EQ(part(box, "Pquestion")->y(), panel->geometry().bottom() + 1 + 2);
    EXPECT_TRUE(box.isVisible()); // unfolding does not answer
}

TEST(HtmlMessageBox, WideScreensGetLargerFontsAndWiderButtons)
{
    const struct {
        const TBoxScreen& screen;
        int labelPoints;
        int formPoints;
        QRect close;  // FB_BREAK2 in its panel
        int closePanelWidth;
        QRect accept; // FB_IOK in its panel
    } cases[] = {
        {wideScreen, 10, 9, QRect(2, 4, 93, 25), 97, QRect(109, 0, 106, 25)},
        {smallScreen, 8, 8, QRect(7, 4, 77, 25), 89, QRect(92, 0, 89, 25)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen.geometry.width());
        // Only SetupMessage runs, yet the input panel's FB_IOK is checked too: its size for the
        // screen is already set when the box is built.
        THtmlMessageBox box(c.screen);
        box.SetupMessage(QStringLiteral("Text"), {}, {});
        EXPECT_EQ(box.font().pointSize(), c.formPoints);
        EXPECT_EQ(box.MessageLabel()->font().pointSize(), c.labelPoints);
        EXPECT_EQ(part<THtmlLabel>(box, "HTMLabelHelp")->font().pointSize(), c.labelPoints);
        auto* close = part(box, "FB_BREAK2");
        // Wide: Schließen is 93 wide at x 2 in a 97-pixel panel; small: 77 wide at x 7 in 89.
        // FB_IOK grows from 89 to 106 wide and moves from x 92 to 109.
        EXPECT_EQ(close->geometry(), c.close);
        EXPECT_EQ(part(box, "Panel2")->width(), c.closePanelWidth);
        auto* accept = part(box, "FB_IOK");
        // Only FB_IOK's x and size are compared; its y is set to 0 on both sides.
        EXPECT_EQ(QRect(accept->x(), 0, accept->width(), accept->height()), c.accept);
    }

    // The larger font draws a taller line of text.
    THtmlMessageBox wide(wideScreen);
    THtmlMessageBox small(smallScreen);
    wide.SetupMessage(QStringLiteral("Text"), {}, {});
    small.SetupMessage(QStringLiteral("Text"), {}, {});
    EXPECT_GT(wide.MessageLabel()->height(), small.MessageLabel()->height());
}

// A scale file line "TFVZ_BOX=<level>" scales the whole box: every button lies inside it,
// with its caption (and glyph) whole.
TEST(HtmlMessageBox, ScaledBoxesKeepEveryButtonWhole)
{
    test::TempEnv env;
    TFormSetupHook setupHook;
    setupHook.Set([](QWidget* form, int code) { ApplyFormSetup(form, code); });
    const struct {
        const char* line;
        int percent;
    } levels[] = {{"TFVZ_BOX=1\r\n", 120}, {"TFVZ_BOX=2\r\n", 140}};
    for (const auto& level : levels) {
        // A fresh hook per level; its second argument answers 96.0 for every widget, and the
        // expected 120 and 140 percent come from the level written to the file.
        TFormHook formHook(QStringLiteral("phonedesk"), [](const QWidget*) { return 96.0; });
        QFile file(formHook.ScaleFileName()); // read at the first form
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(level.line);
        file.close();
        for (const TBoxScreen& screen : {wideScreen, smallScreen}) {
            for (const TBoxMode mode : {TBoxMode::Message, TBoxMode::Question, TBoxMode::Input}) {
                SCOPED_TRACE(testing::Message() << level.percent << "% screen " << screen.geometry.width() << " mode "
                                                << int(mode));
                THtmlMessageBox box(screen);
                box.SetForegroundTaker([](QWidget*) {});
                EXPECT_EQ(FormScalePercent(&box), level.percent);
                const QString text = QStringLiteral("Die Einstellungen wurden <b>gespeichert</b>.");
                const QString help = QStringLiteral("Mehr dazu");
                switch (mode) {
                case TBoxMode::Message: box.SetupMessage(text, help, {}); break;
                case TBoxMode::Question: box.SetupQuestion(text, help, {}); break;
                case TBoxMode::Input: box.SetupInput({QStringLiteral("Müller"), text, help, false, false, {}, {}}); break;
                }
                box.show();
                // Integer arithmetic on the designed width 406: 406 × 120 / 100 = 487 and 406 ×
                // 140 / 100 = 568.
                EXPECT_EQ(box.width(), 406 * level.percent / 100);
                int shown = 0;
                for (QPushButton* button : box.findChildren<QPushButton*>()) {
                    if (!button->isVisible())
                        continue;
                    ++shown;
                    // The button's rectangle in box coordinates must lie wholly inside the box.
                    const QRect inBox(button->mapTo(&box, QPoint(0, 0)), button->size());
                    EXPECT_TRUE(box.rect().contains(inBox)) << qPrintable(button->text()) << " at " << inBox.x() << ","
                                                            << inBox.y() << " " << inBox.width() << "x" << inBox.height();
                    // The caption's width, plus an icon's width and 4 pixels, plus the style's
                    // button margin on both sides, must fit in the button.
                    const int margins = 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
                    const int glyph = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
                    EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()) + glyph + margins, button->width())
                        << qPrintable(button->text());
                }
                // A help text is given in every mode, so each box shows its Hilfe and at least one
                // answer button.
                EXPECT_GE(shown, 2);
            }
        }
    }
}

TEST(HtmlMessageBox, TextTallerThanTheScreenAllowsIsCutAboveTheButtons)
{
    // 300 pixels high: the box may grow to qRound(300 × 0.7) = 210.
    const TBoxScreen low {QRect(0, 0, 1024, 300)};
    THtmlMessageBox box(low);
    QStringList lines;
    for (int i = 0; i < 30; ++i)
        lines << QStringLiteral("Zeile %1").arg(i + 1);
    box.SetupMessage(lines.join(QStringLiteral("\r\n")), {}, {});
    EXPECT_EQ(box.height(), 210);
    auto* panel = part(box, "Pmsg");
    // The button panel's last pixel row is the box's last one, so the buttons stay whole.
    EXPECT_EQ(panel->geometry().bottom(), box.height() - 1);
    // The label gets less height than its text needs.
    EXPECT_LT(box.MessageLabel()->height(), box.MessageLabel()->heightForWidth(box.width()));
}

TEST(HtmlMessageBox, TakesTheForegroundBackOnceAndNeverAfterAnAnchor)
{
    test::TempEnv env;
    // The opener hands links to the recording launcher, which records each call instead of
    // starting a program.
    auto launcher = std::make_shared<test::RecordingLauncher>();
    TShellOpener opener(launcher);
    for (const bool anchor : {false, true}) {
        SCOPED_TRACE(anchor);
        int taken = 0;
        // A window that takes the activation away from the box.
        QWidget other; // another program's window
        other.resize(100, 100);
        other.show();
        THtmlMessageBox box(wideScreen);
        // Counts each time the box takes the foreground; it raises nothing, so the other window
        // keeps any activation it gets.
        box.SetForegroundTaker([&taken](QWidget*) { ++taken; });
        box.SetupMessage(QStringLiteral("<a href=\"mailto:info@example.com\">Schreiben Sie uns</a>"), {}, {});
        box.MessageLabel()->SetShellOpener(&opener);
        box.show();
        // Lets the zero-delay timer set by showEvent run: one take.
        QTest::qWait(0);
        EXPECT_EQ(taken, 1); // brought to the front when shown
        if (anchor) {
            // Clicks near the label's top left, where the link text begins; the anchor closes the
            // box with 2 and marks it as anchor-clicked.
            QTest::mouseClick(box.MessageLabel(), Qt::LeftButton, {}, QPoint(14, 14));
            EXPECT_TRUE(opener.WaitIdle(5000));
            EXPECT_TRUE(box.AnchorClicked());
            EXPECT_EQ(box.result(), kBoxClose);
            EXPECT_EQ(launcher->Calls().size(), 1u);
            // Shown again, showEvent schedules another take, so the count is 2 before the
            // activation loop.
            box.show(); // still on screen while the mail program comes up: brought up once more
            QTest::qWait(0);
            EXPECT_EQ(taken, 2);
        }
        // Twice, the box is activated and then the other window takes the activation. Without an
        // anchor, the first loss takes the foreground back (count 2) and the flag stops the
        // second. With an anchor, the anchor stops both, so both runs end at 2.
        for (int i = 0; i < 2; ++i) {
            box.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
            other.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        }
        // Without an anchor: taken back once, however often it loses the foreground.
        EXPECT_EQ(taken, 2);
    }
}

} // namespace
} // namespace qn
