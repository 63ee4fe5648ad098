/*
 * Tests TFormHook and the scaling helpers with a fixed dpi reader and a scale file written in a
 * temporary look folder. TTapiClient2's class name is the key the files use. ScaledForm records
 * the scale event it receives, and ListControl publishes the list properties the scaling looks
 * for. Each test writes the file before the first level lookup, because the hook reads it only
 * once.
 */
#include "uikit/forms/formhook.h"

#include "uikit/forms/formscaling.h"
#include "uikit/look/lookfiles.h"
#include "tests/support/tempenv.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace qn;

// Keeps the percent and base of the last scale event; both stay 0 when none was sent.
class ScaledForm : public QWidget {
public:
    int eventPercent = 0;
    int eventBase = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == TScaleEvent::EventType) {
            eventPercent = static_cast<TScaleEvent*>(event)->Percent();
            eventBase = static_cast<TScaleEvent*>(event)->Base();
        }
        return QWidget::event(event);
    }
};

// A list control of the suite's kind.
class ListControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int ItemHeight MEMBER itemHeight)
    Q_PROPERTY(int DropDownCount MEMBER dropDownCount)
    Q_PROPERTY(int DropDownWidth MEMBER dropDownWidth)
public:
    using QWidget::QWidget;
    int itemHeight = 0;
    // 8 visible items at 1.2 become floor(8 / 1.2) = floor(6.67) = 6.
    int dropDownCount = 8;
    // 0 means "use the control's width", which by the time lists are scaled has grown with the
    // form.
    int dropDownWidth = 0;
};

class TTapiClient2 : public ScaledForm {
    Q_OBJECT
public:
    TTapiClient2() = default;
};

// Truncates the file so earlier contents cannot add class lines.
void WriteScaleFile(const TFormHook& hook, const QByteArray& bytes)
{
    QFile file(hook.ScaleFileName());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray ReadAll(const QString& name)
{
    QFile file(name);
    // "<missing>" tells a file that does not exist apart from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Level 1 is 120 %: 400 x 300 becomes 480 x 360, and the label's 10, 20, 100, 25 becomes 12, 24,
// 120, 30. Set fonts go from 10 to 12 and 15 to 18 points.
TEST(FormHook, LevelOneAtPlainDpiScalesFormFontsListsAndMenus)
{
    test::TempEnv env;
    TFormHook hook(QStringLiteral("phonedesk"), [](const QWidget*) { return 96.0; });
    ASSERT_EQ(TFormHook::Instance(), &hook);
    WriteScaleFile(hook, "ttapiclient2=1\r\n");

    TTapiClient2 form;
    form.resize(400, 300);
    QFont formFont = form.font();
    formFont.setPointSize(10);
    form.setFont(formFont);
    auto* label = new QLabel(QStringLiteral("Name"), &form);
    label->setGeometry(10, 20, 100, 25);
    QFont big = label->font();
    big.setPointSize(15);
    label->setFont(big);
    auto* plain = new QLabel(&form);
    auto* list = new ListControl(&form);
    list->resize(50, 40);
    auto* combo = new QComboBox(&form);
    combo->setMaxVisibleItems(8);
    auto* menu = new QMenu(&form);

    hook.HookForm(&form);
    EXPECT_EQ(form.size(), QSize(480, 360));
    EXPECT_EQ(label->geometry(), QRect(12, 24, 120, 30));
    EXPECT_EQ(form.font().pointSize(), 12);
    EXPECT_EQ(label->font().pointSize(), 18);
    // The plain label has no font of its own, so it is not scaled itself and inherits the form's
    // 12 points.
    EXPECT_EQ(plain->font().pointSize(), 12);
    EXPECT_EQ(form.eventPercent, 120);
    EXPECT_EQ(form.eventBase, 100);
    EXPECT_EQ(list->itemHeight, int(std::floor(1.2 * QFontMetrics(list->font()).height())));
    EXPECT_EQ(list->dropDownCount, 6);
    // The 50-pixel list was first placed at floor(50 × 1.2) = 60, and its drop-down width of 0
    // then becomes floor(60 × 1.2) = 72.
    EXPECT_EQ(list->dropDownWidth, 72);
    EXPECT_EQ(combo->maxVisibleItems(), 6);
    // 11 points is the level-1 menu font size.
    EXPECT_EQ(menu->font().pointSize(), 11);
    EXPECT_EQ(FormScalePercent(&form), 120);

    // Hooked once: a second call changes nothing.
    hook.HookForm(&form);
    // A second HookForm returns at IsHooked, so the size is not scaled again to 576 x 432.
    EXPECT_EQ(form.size(), QSize(480, 360));
}

// Checks the class lookup, whose case is ignored ("tbig" matches "TBIG"). Levels 3, -1 and "abc"
// all read as 0. Then checks the dpi cut-off: at exactly 96 dpi the form scales, while 97 and 120
// count as screens that scale themselves.
TEST(FormHook, ScaleLevelTableAndScreensThatScaleThemselves)
{
    test::TempEnv env;
    double dpi = 96.0;
    TFormHook hook(QStringLiteral("phonedesk"), [&dpi](const QWidget*) { return dpi; });
    WriteScaleFile(hook, "TTapiClient2=1\r\ntbig=2\r\nTThree=3\r\nTMinus=-1\r\nTAbc=abc\r\n");
    const std::pair<const char*, int> levels[] = {{"TTapiClient2", 1}, {"TBIG", 2},    {"TThree", 0}, {"TMinus", 0},
                                                  {"TAbc", 0}, {"TUnknown", 0}};
    for (const auto& [name, level] : levels)
        EXPECT_EQ(hook.GetScaleLevel(QString::fromLatin1(name)), level) << name;
    EXPECT_EQ(ScaleLevelInfo(2).percent, 140);
    EXPECT_EQ(ScaleLevelInfo(2).menuFontSize, 12);
    EXPECT_EQ(ScaleLevelInfo(3).percent, 100);

    struct Case {
        double dpi;
        int width;
        int menuPoints;
    } const cases[] = {{96, 120, 11}, {120, 100, 9}, {97, 100, 9}};
    for (const Case& c : cases) {
        dpi = c.dpi;
        // A new form for each case, because a form stays hooked while it lives.
        TTapiClient2 form;
        form.resize(100, 100);
        auto* menu = new QMenu(&form);
        hook.HookForm(&form);
        EXPECT_EQ(form.width(), c.width) << c.dpi;
        EXPECT_EQ(menu->font().pointSize(), c.menuPoints) << c.dpi;
        // Level 0 is 100 %, so no event arrives and the recorded percent stays 0.
        EXPECT_EQ(form.eventPercent, c.width == 100 ? 0 : c.width) << c.dpi;
    }
}

TEST(FormHook, ScaleFileIsMadeEmptyWhenMissingAndNeverRewritten)
{
    test::TempEnv env;
    QString fileName;
    {
        TFormHook hook(QStringLiteral("phonedesk"), [](const QWidget*) { return 96.0; });
        fileName = hook.ScaleFileName();
        EXPECT_EQ(fileName, GetLookAndFeelFolder() + QStringLiteral("phonedesk_Scaled.txt"));
        EXPECT_EQ(hook.GetScaleLevel(QStringLiteral("TTapiClient2")), 0);
        // The first level lookup creates the missing file with no content.
        EXPECT_EQ(ReadAll(fileName), QByteArray());
    }
    const QByteArray edited = "; mine\nTTapiClient2 = 2\nTTapiClient2=1";
    {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(edited);
    }
    {
        TFormHook hook(QStringLiteral("phonedesk"), [](const QWidget*) { return 96.0; });
        TTapiClient2 form;
        hook.HookForm(&form);
        // The edited file, with a comment line and two lines for the class, gives 120 % here.
        EXPECT_EQ(FormScalePercent(&form), 120);
    }
    // The file reads back byte for byte after a second hook has used it.
    EXPECT_EQ(ReadAll(fileName), edited);
}

TEST(FormHook, DestroyedFormIsForgottenAndListsWithoutHeightMeasureTheirFont)
{
    test::TempEnv env;
    TFormHook hook(QStringLiteral("phonedesk"), [](const QWidget*) { return 96.0; });
    WriteScaleFile(hook, "TTapiClient2=2\r\n");
    const QWidget* first = nullptr;
    {
        TTapiClient2 form;
        first = &form;
        hook.HookForm(&form);
        EXPECT_TRUE(hook.IsHooked(first));
    }
    // The destroyed() connection removed the form, so the stale pointer counts as not hooked and
    // gets 100.
    EXPECT_FALSE(hook.IsHooked(first));
    EXPECT_EQ(FormScalePercent(first), 100);

    QWidget parent;
    auto* list = new ListControl(&parent);
    ScaleListControls(&parent, 1.4);
    // With ItemHeight 0 the height comes from the font: floor(1.4 × font height).
    EXPECT_EQ(list->itemHeight, int(std::floor(1.4 * QFontMetrics(list->font()).height())));
}

// A size a form fixed from its unscaled font (a label's height for its two lines, a panel
// placed without a layout) grows with the font: the texts stay whole at 120 and 140 %.
TEST(FormHook, SizesFixedFromTheUnscaledFontGrowWithIt)
{
    // Sizes are fixed from the unscaled font before hooking. After scaling and layout, both labels
    // must be at least as large as their hints in the scaled font.
    test::TempEnv env;
    for (const int level : {1, 2}) {
        SCOPED_TRACE(level);
        TFormHook hook(QStringLiteral("phonedesk"), [](const QWidget*) { return 96.0; });
        WriteScaleFile(hook, "TTapiClient2=" + QByteArray::number(level) + "\r\n");
        TTapiClient2 form;
        auto* laidOut = new QWidget(&form);
        laidOut->setGeometry(0, 0, 300, 100);
        auto* layout = new QVBoxLayout(laidOut);
        auto* note = new QLabel(QStringLiteral("Eine Änderung bewirkt den\nNeustart des Programms."), laidOut);
        note->setFixedSize(note->sizeHint());
        layout->addWidget(note);
        auto* placed = new QLabel(QStringLiteral("Bereit"), &form);
        placed->setFixedSize(placed->sizeHint());
        placed->move(10, 110);
        const QSize placedBefore = placed->size();

        hook.HookForm(&form);
        form.show();
        // Activating the layout applies the note's fixed size inside the laid-out panel before it
        // is checked.
        layout->activate();
        // Integer division gives floor(value × 1.2) at level 1 and floor(value × 1.4) at level 2:
        // 110 becomes 132 or 154.
        const auto scaled = [level](int value) { return value * (5 + level) / 5; };
        for (const QLabel* label : {note, placed}) {
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
            EXPECT_GE(label->height(), label->sizeHint().height()) << label->text().toStdString();
        }
        // The placed label has no layout over it, so its position scales directly: 10, 110 becomes
        // 12, 132 at level 1 and 14, 154 at level 2.
        EXPECT_EQ(placed->pos(), QPoint(scaled(10), scaled(110)));
        EXPECT_GE(placed->width(), scaled(placedBefore.width()));
    }
}

} // namespace

#include "formhook_test.moc"
