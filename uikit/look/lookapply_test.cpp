/*
 * Exercises the look passes with small widget classes that publish look classes and properties:
 * value parsing, exact class matching, component rules under nested owners, the popup menu
 * fallback, the current look file, and the logging of rules that reach nothing or name missing
 * properties.
 */
#include "uikit/look/lookapply.h"

#include "uikit/look/colorident.h"
#include "uikit/look/lookclass.h"
#include "uikit/look/lookfiles.h"
#include "uikit/look/lookfont.h"
#include "uikit/look/lookreport.h"
#include "tests/support/tempenv.h"

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using namespace qn;

// A skinnable panel as the suite's widgets publish themselves to the look.
class TestPanel : public QFrame {
    Q_OBJECT
    Q_CLASSINFO("LookClass", "TPanel")
    Q_PROPERTY(uint Color READ Color WRITE SetColor)
    Q_PROPERTY(QObject* Font READ LookFont)
    Q_PROPERTY(QString Caption MEMBER caption)

public:
    // The object name is what component rules match against.
    explicit TestPanel(QWidget* parent = nullptr, const QString& name = {}) : QFrame(parent)
    {
        setObjectName(name);
    }
    uint Color() const { return m_color; }
    // Writing Color goes through SetLookColor, so a rule changes both the stored value and the
    // palette's Window role.
    void SetColor(uint color)
    {
        m_color = color;
        SetLookColor(this, QPalette::Window, color);
    }
    // The Font property hands out a TLookFont, through which dotted entries such as Font.Size
    // reach the panel's font and Font.Color the WindowText role.
    QObject* LookFont() { return &m_font; }
    QString caption = QStringLiteral("designed");

private:
    // An initial value no rule here sets, so a test can tell an untouched panel from one a rule
    // wrote.
    uint m_color = 0x0BADBAD;
    TLookFont m_font{this, QPalette::WindowText};
};

// The test below shows TPanel class rules do not reach this subclass.
class TestDerivedPanel : public TestPanel {
    Q_OBJECT
public:
    using TestPanel::TestPanel;
};

// Publishes GlobalFontName, which a TDataGrid rule's Font.Name fills in place of the widget font.
class TestGrid : public TestPanel {
    Q_OBJECT
    Q_CLASSINFO("LookClass", "TDataGrid")
    Q_PROPERTY(QString GlobalFontName MEMBER globalFontName)
public:
    using TestPanel::TestPanel;
    QString globalFontName;
};

// Has a "Name" but no "Font": "Font.Name=..." must not rename it.
class TestNamed : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Name MEMBER name)
public:
    using QWidget::QWidget;
    QString name = QStringLiteral("Button1");
};

// A menu with a Color property, to see whether its own class rule or the ToxPopupMenu fallback is
// applied.
class TestPopup : public QMenu {
    Q_OBJECT
    Q_PROPERTY(uint Color MEMBER color)
public:
    using QMenu::QMenu;
    uint color = 0;
};

// A composite that owns its parts.
class TestComposite : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("LookClass", "TCallView")
    Q_CLASSINFO("LookOwner", "true")
public:
    using QWidget::QWidget;
};

// Its look class TTapiClient2 is the owner class that component rules for the form's components
// name.
class TestForm : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("LookClass", "TTapiClient2")
public:
    using QWidget::QWidget;
};

// Each line of the text is a class or Owner.Component key followed by entries of the form
// Property=Value, each introduced by <>.
TPropCache Rules(const char* text)
{
    TPropCache cache;
    cache.LoadFromText(QString::fromLatin1(text));
    return cache;
}

// Gathers what is logged while it stands.
struct LoggedMessages {
    // Installs a handler that appends every Qt message to the current collector; Stop puts the
    // previous handler back.
    LoggedMessages()
    {
        Current() = this;
        // A message handler is a plain function pointer, so the lambda cannot capture this and
        // reaches the collector through the static Current().
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            Current()->messages << text;
        });
    }
    ~LoggedMessages() { Stop(); }
    void Stop()
    {
        // Only the collector still current restores the handler, so an explicit Stop followed by
        // the destructor's call restores it once.
        if (Current() == this)
            qInstallMessageHandler(previous);
        Current() = nullptr;
    }
    static LoggedMessages*& Current()
    {
        static LoggedMessages* current = nullptr;
        return current;
    }
    QStringList messages;
    QtMessageHandler previous = nullptr;
};

TEST(LookApply, ValuesAreColourNamesNumbersOrTextAndOtherTypesAreLeftAlone)
{
    // Names resolve without regard to case and numbers are decimal, with -1 stored as the all-ones
    // unsigned value; an unknown name, an empty value or a number beyond 32 bits sets Color to 0.
    struct Case {
        const char* entry;
        uint color;
    } const cases[] = {
        {"Color=clwhite", 0x00FFFFFF}, {"Color=clWhite", 0x00FFFFFF}, {"Color=CLGOLD", 0x0079E1FF},
        {"Color=clBtnShadow", 0x80000010}, {"Color=ecDarkBlue", 0x00996633}, {"Color=12345", 12345},
        {"Color=-1", 0xFFFFFFFF}, {"Color=white", 0}, {"Color=", 0}, {"Color=99999999999", 0},
    };
    for (const Case& c : cases) {
        TestPanel panel;
        // Each entry runs on a fresh panel, with rule text TPanel<> followed by that one entry.
        ApplyClassRules(&panel, Rules(QByteArray(QByteArray("TPanel<>") + c.entry).constData()));
        EXPECT_EQ(panel.Color(), c.color) << c.entry;
    }

    TestPanel panel;
    panel.setVisible(false);
    // Only the font and colour entries take effect: the panel stays hidden despite visible=1,
    // Nothing names no property, and the caption keeps its designed text for a value holding a
    // second equals sign.
    ApplyClassRules(&panel, Rules("TPanel<>Font.Size=8<>Font.Name=Verdana<>Visible=False<>visible=1<>Caption=a=b"
                                  "<>Font.Color=clRed<>Nothing=1"));
    EXPECT_EQ(panel.font().pointSize(), 8);
    EXPECT_EQ(panel.font().family(), QStringLiteral("Verdana"));
    EXPECT_EQ(panel.palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_FALSE(panel.isVisibleTo(nullptr));
    EXPECT_EQ(panel.caption, QStringLiteral("designed"));

    // A plain value does reach Caption, so the kept caption above comes from the value, not from
    // the property.
    ApplyClassRules(&panel, Rules("TPanel<>Caption=Zentrale"));
    EXPECT_EQ(panel.caption, QStringLiteral("Zentrale"));
}

TEST(LookApply, ClassRulesMatchTheExactClassAndPopupMenusFallBack)
{
    TestForm form;
    auto* frame = new QFrame(&form);
    auto* panel = new TestPanel(frame, QStringLiteral("Panel1"));
    auto* derived = new TestDerivedPanel(&form);
    auto* popup = new TestPopup(&form);
    auto* lower = new TestPanel(&form);

    // The lower-case key tpanel is a different class to the look, as the kept caption of lower
    // shows.
    ApplyClassRules(&form, Rules("TPanel<>Color=clRed\r\ntpanel<>Caption=x\r\nToxPopupMenu<>Color=clWhite"));
    EXPECT_EQ(panel->Color(), 0x000000FFu);
    EXPECT_EQ(lower->caption, QStringLiteral("designed"));
    // The subclass keeps its initial colour: TPanel's rule does not reach it.
    EXPECT_EQ(derived->Color(), 0x0BADBADu);
    EXPECT_EQ(popup->color, 0x00FFFFFFu);

    // The popup's own class rule wins over the fallback.
    ApplyClassRules(&form, Rules("TestPopup<>Color=clRed\r\nToxPopupMenu<>Color=clWhite"));
    EXPECT_EQ(popup->color, 0x000000FFu);
}

// Component rules go by the nearest look owner: Panel1 sits two plain frames down and still counts
// as the form's, Inner in the composite is TCallView's, and its twin directly on the form takes
// TTapiClient2.Inner.
TEST(LookApply, ComponentRulesGoByOwnerClassAndNameOfNestedWidgets)
{
    TestForm form;
    auto* frame = new QFrame(&form);
    auto* panel = new TestPanel(new QFrame(frame), QStringLiteral("Panel1"));
    auto* composite = new TestComposite(frame);
    auto* inner = new TestPanel(composite, QStringLiteral("Inner"));
    auto* innerTwin = new TestPanel(&form, QStringLiteral("Inner"));
    auto* popup = new TestPopup(&form);
    popup->setObjectName(QStringLiteral("PopupMenu1"));

    // The plain class rule TTapiClient2 is not used by this pass, and the root gets no component
    // rule.
    ApplyComponentRules(&form, Rules("TTapiClient2.Panel1<>Color=12345\r\n"
                                     "TCallView.Inner<>Color=clRed\r\n"
                                     "TTapiClient2.Inner<>Caption=form\r\n"
                                     "TTapiClient2<>Caption=root\r\n"
                                     "ToxPopupMenu<>Color=clWhite"));
    EXPECT_EQ(panel->Color(), 12345u);
    EXPECT_EQ(inner->Color(), 0x000000FFu);
    // TTapiClient2.Inner does not reach the composite's Inner, whose owner is the composite.
    EXPECT_EQ(inner->caption, QStringLiteral("designed"));
    EXPECT_EQ(innerTwin->caption, QStringLiteral("form"));
    EXPECT_EQ(popup->color, 0x00FFFFFFu);
}

TEST(LookApply, UnresolvedPathsRenameNothingAndGridsTakeTheirGlobalFont)
{
    // TestNamed has Name but no Font, so a Font.Name entry must not land on Name;
    // Background.Gradient has no first part on it either.
    TestForm form;
    auto* named = new TestNamed(&form);
    auto* grid = new TestGrid(&form);
    const int designedSize = grid->font().pointSize();
    ApplyClassRules(&form, Rules("TestNamed<>Font.Name=Tahoma<>Background.Gradient=clRed\r\n"
                                 "TDataGrid<>Font.Name=Tahoma<>Font.Size=31"));
    EXPECT_EQ(named->name, QStringLiteral("Button1"));
    // The grid takes Font.Name into GlobalFontName and keeps its designed font size despite
    // Font.Size=31.
    EXPECT_EQ(grid->globalFontName, QStringLiteral("Tahoma"));
    EXPECT_EQ(grid->font().pointSize(), designedSize);
}

// clDefault drops the panel's own Window colour, so it shows the blue inherited from the form
// again.
TEST(LookApply, DefaultColourGivesThePaletteRoleBack)
{
    TestForm form;
    QPalette palette = form.palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 200));
    form.setPalette(palette);
    auto* panel = new TestPanel(&form);
    panel->SetColor(clRed);
    EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(255, 0, 0));
    ApplyClassRules(&form, Rules("TPanel<>Color=clDefault"));
    EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(0, 0, 200));
}

// In the fresh environment the current look gives the panel white and Tahoma; once Blau is saved
// as current, a panel for which no rule file is found stays as designed.
TEST(LookApply, SetPropertiesReadsTheCurrentLookAndLeavesAFormWithoutItsFileAlone)
{
    test::TempEnv env;
    TestForm form;
    auto* panel = new TestPanel(&form);
    SetProperties(&form);
    EXPECT_EQ(panel->Color(), 0x00FFFFFFu);
    EXPECT_EQ(panel->font().family(), QStringLiteral("Tahoma"));

    const QString current = GetLookAndFeelFolder() + QStringLiteral("CurrentLook.txt");
    ASSERT_TRUE(SaveCurrentLook(QStringLiteral("Blau")));
    TestPanel other;
    SetProperties(&other);
    EXPECT_EQ(other.Color(), 0x0BADBADu);
    QFile file(current);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The current look file holds one CurrentLook= line ending in CR LF.
    EXPECT_EQ(file.readAll(), QByteArray("CurrentLook=Blau\r\n"));
}

// Plain Qt widgets answer to look class names (QLabel to TLabel, QPushButton to TButton and so
// on), and a rule's Color and Font.Color go to the palette roles each kind uses for background and
// text.
TEST(LookApply, PlainQtControlsAndFormsTakeColorAndFontUnderTheirLookNames)
{
    TestForm form;
    struct Case {
        QWidget* widget;
        const char* lookClass;
        QPalette::ColorRole background;
        QPalette::ColorRole text;
    } const cases[] = {
        {new QLabel(&form), "TLabel", QPalette::Window, QPalette::WindowText},
        {new QPushButton(&form), "TButton", QPalette::Button, QPalette::ButtonText},
        {new QToolButton(&form), "TSpeedButton", QPalette::Button, QPalette::ButtonText},
        {new QListView(&form), "TListBox", QPalette::Base, QPalette::Text},
        {new QLineEdit(&form), "TEdit", QPalette::Base, QPalette::Text},
        {new QFrame(&form), "TFlatPanel", QPalette::Window, QPalette::WindowText},
    };
    // SetLookClass gives this one plain frame the name TFlatPanel, which the loop below checks.
    SetLookClass(cases[5].widget, "TFlatPanel");
    QString rules = QStringLiteral("TTapiClient2<>Color=clSkyBlue<>Font.Name=Verdana<>Font.Size=13\r\n");
    for (const Case& c : cases) {
        EXPECT_EQ(LookClassName(c.widget), QLatin1String(c.lookClass));
        rules += QLatin1String(c.lookClass) + QStringLiteral("<>Color=clGold<>Font.Name=Tahoma<>Font.Color=clRed\r\n");
    }
    TPropCache cache;
    cache.LoadFromText(rules);
    ApplyClassRules(&form, cache);

    // The form's own rule colours its Window role and turns background filling on, so the colour
    // is painted.
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(0xA6, 0xCA, 0xF0));
    EXPECT_TRUE(form.autoFillBackground());
    EXPECT_EQ(form.font().family(), QStringLiteral("Verdana"));
    EXPECT_EQ(form.font().pointSize(), 13);
    for (const Case& c : cases) {
        EXPECT_EQ(c.widget->palette().color(c.background), QColor(0xFF, 0xE1, 0x79)) << c.lookClass;
        EXPECT_EQ(c.widget->palette().color(c.text), QColor(0xFF, 0, 0)) << c.lookClass;
        EXPECT_EQ(c.widget->font().family(), QStringLiteral("Tahoma")) << c.lookClass;
        // The size the form's rule set reaches the control through the font it inherits.
        EXPECT_EQ(c.widget->font().pointSize(), 13) << c.lookClass;
    }
    // The stand-ins go with the rule: nothing is left among the form's children.
    EXPECT_TRUE(form.findChildren<TLookFont*>().isEmpty());
}

// A component rule whose owner class was seen but whose component is missing is logged once over
// two forms; the rule for TSetupFrm, an owner never seen, and the matched Panel1 rule log nothing.
TEST(LookApply, AComponentRuleThatMatchesNothingIsLoggedOnce)
{
    LoggedMessages logged;
    const QStringList& messages = logged.messages;
    const TPropCache cache = Rules("TTapiClient2.Panel1<>Color=clRed\r\n"
                                   "TTapiClient2.Panel9<>Color=clRed\r\n"
                                   "TSetupFrm.Panel9<>Color=clRed");
    // Two rounds with fresh forms show the message is not repeated per form.
    for (int round = 0; round < 2; ++round) {
        TestForm form;
        new TestPanel(&form, QStringLiteral("Panel1"));
        ApplyComponentRules(&form, cache);
    }
    // The previous handler is restored before the assertions read the gathered messages.
    logged.Stop();
    ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("TTapiClient2.Panel9"))) << messages[0].toStdString();
}

// Over a run of two forms: a class rule that reached no component of either is logged once
// when asked (as at the program's end), and so is an entry naming a property a component lacks;
// rules that reached a component, and classes the built-in look names, are not.
TEST(LookApply, ClassRulesThatReachNothingAndMissingPropertiesAreLoggedOnce)
{
    LoggedMessages logged;
    const QStringList& messages = logged.messages;
    // Colour, Font.Nme and TPannel are the misspellings the checks expect reported; TDataGrid and
    // TTaskButton reach no component here yet must log nothing.
    const TPropCache cache = Rules("TPanel<>Color=clRed<>Colour=clRed\r\n"
                                   "TLabel<>Font.Nme=Arial<>Font.Name=Arial\r\n"
                                   "TPannel<>Color=clRed\r\n"
                                   "TDataGrid<>Font.Name=Tahoma\r\n"
                                   "TTaskButton<>Color=clGold");
    for (int round = 0; round < 2; ++round) {
        TestForm withPanel;
        auto* panel = new TestPanel(&withPanel);
        ApplyClassRules(&withPanel, cache);
        EXPECT_EQ(panel->Color(), 0x000000FFu);
        TestForm withLabel;
        auto* label = new QLabel(&withLabel);
        ApplyClassRules(&withLabel, cache);
        EXPECT_EQ(label->font().family(), QStringLiteral("Arial"));
    }
    // While applying, only the two missing-property messages appear; unmet class rules are
    // reported when LogUnmetClassRules is called.
    const qsizetype whileApplying = messages.size();
    LogUnmetClassRules();
    // The second call adds nothing, as the count of one below checks.
    LogUnmetClassRules();
    logged.Stop();

    // Each look message starts with the prefix look: and a space.
    const auto count = [&messages](const QString& text) { return messages.count(QStringLiteral("look: ") + text); };
    EXPECT_EQ(count(QStringLiteral("rule TPanel: TPanel has no property Colour")), 1);
    EXPECT_EQ(count(QStringLiteral("rule TLabel: TLabel has no property Font.Nme")), 1);
    EXPECT_EQ(whileApplying, 2) << messages.join(u'|').toStdString();
    EXPECT_EQ(count(QStringLiteral("class rule TPannel matches no component of any form")), 1);
    for (const QString& message : messages) {
        // The trailing space keeps a name from matching a longer class name that begins with it.
        for (const char* reached : {"TPanel ", "TLabel ", "TDataGrid ", "TTaskButton "})
            EXPECT_FALSE(message.contains(QLatin1String("class rule ") + QLatin1String(reached))) << message.toStdString();
    }
}

} // namespace

#include "lookapply_test.moc"
