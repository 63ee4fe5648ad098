#include "uikit/forms/formsetup.h"

#include "uikit/forms/dialogparent.h"
#include "uikit/forms/formhook.h"
#include "uikit/screens/formplacement.h"
#include "tests/support/centredwindow.h"
#include "tests/support/tempenv.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

using namespace qn;

const TMonitorLayout kLayout{
    {QRect(0, 0, 1280, 900), QRect(0, 40, 1280, 860), QStringLiteral("eDP-1"), 96},
    {QRect(1280, 0, 1920, 1080), QRect(1280, 0, 1920, 1080), QStringLiteral("DP-1"), 96},
};

class TPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(uint Color MEMBER color)
public:
    using QFrame::QFrame;
    uint color = 0;
};

class TSetupFrm : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

TEST(FormSetup, BorderedFormsAreScaledFittedToTheirMonitorAndGetTheLookLast)
{
    test::TempEnv env;
    TFormHook hook(QStringLiteral("linesetup"), [](const QWidget*) { return 96.0; });
    {
        QFile file(hook.ScaleFileName());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("TSetupFrm=1\r\n");
    }
    TSetupFrm form;
    form.setGeometry(100, 100, 1200, 500);
    auto* panel = new TPanel(&form);
    ApplyFormSetup(&form, 1, kLayout);
    EXPECT_EQ(FormScalePercent(&form), 120);
    // 1440 wide after scaling: cut to the primary's work area and kept on it.
    EXPECT_EQ(form.geometry(), QRect(0, 100, 1280, 600));
    EXPECT_EQ(panel->color, 0x00FFFFFFu);

    // Code 0 does not move the form; a frameless form is neither hooked nor moved.
    TSetupFrm still;
    still.setGeometry(-50, 100, 300, 200);
    ApplyFormSetup(&still, 0, kLayout);
    EXPECT_EQ(still.geometry(), QRect(-50, 100, 360, 240));
    QWidget frameless(nullptr, Qt::FramelessWindowHint);
    frameless.setGeometry(-50, 100, 300, 200);
    ApplyFormSetup(&frameless, 1, kLayout);
    EXPECT_EQ(frameless.geometry(), QRect(-50, 100, 300, 200));
    EXPECT_FALSE(hook.IsHooked(&frameless));
}

// A form that opens centred is centred with the size its layout gives it when it shows,
// on the monitor of the active form.
TEST(FormSetup, CentredFormsOpenCentredOnTheChosenMonitor)
{
    test::TempEnv env;
    QWidget active;
    active.setGeometry(1400, 100, 300, 200); // on the second monitor
    const struct {
        const char* name;
        bool activeForm;
        QRect area;
    } cases[] = {{"no active form", false, kLayout[0].workArea}, {"active form", true, kLayout[1].workArea}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.activeForm) {
            active.show();
            active.activateWindow();
            QApplication::processEvents();
            ASSERT_EQ(QApplication::activeWindow(), &active);
        }
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel(QStringLiteral("Wählen Sie hier den Namen oder die IP-Adresse Ihres Servers."), &dialog));
        SetScreenCentred(&dialog, true);
        ApplyFormSetup(&dialog, 1, kLayout);
        dialog.show();
        EXPECT_EQ(dialog.size(), dialog.sizeHint()) << "sized by its layout";
        EXPECT_TRUE(test::CentredIn(dialog, c.area)) << dialog.x() << "," << dialog.y();
        EXPECT_FALSE(IsScreenCentred(&dialog));
    }
}

TEST(DialogParent, ParentlessDialogOpenedOverAModalGetsItAsTransientParent)
{
    TDialogParentFilter filter;
    qApp->installEventFilter(&filter);
    QWidget mainForm;
    SetMainForm(&mainForm);
    mainForm.show();
    QDialog modal;
    modal.setModal(true);
    modal.show();
    QDialog plain;
    plain.show();
    ASSERT_NE(plain.windowHandle(), nullptr);
    EXPECT_EQ(plain.windowHandle()->transientParent(), modal.windowHandle());

    // Without a modal window the first visible form is taken; a popup is left alone.
    modal.hide();
    QDialog second;
    second.show();
    EXPECT_NE(second.windowHandle()->transientParent(), nullptr);
    QWidget popup(nullptr, Qt::Popup);
    popup.show();
    EXPECT_EQ(popup.windowHandle()->transientParent(), nullptr);
    SetMainForm(nullptr);
    qApp->removeEventFilter(&filter);
}

// No transient parent chain of the application's windows runs in a circle.
bool ChainsEnd()
{
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        const QWindow* window = widget->windowHandle();
        int steps = 0;
        for (; window && steps < 16; ++steps)
            window = window->transientParent();
        if (window)
            return false;
    }
    return true;
}

TEST(DialogParent, NeverMakesTwoWindowsEachOthersParent)
{
    TDialogParentFilter filter;
    qApp->installEventFilter(&filter);
    QWidget first;
    first.show();
    QWidget mainForm(nullptr, Qt::FramelessWindowHint); // as callpopup's: never a parent itself
    SetMainForm(&mainForm);
    mainForm.show();
    QDialog modal;
    modal.setModal(true);
    modal.show();
    ASSERT_NE(modal.windowHandle(), nullptr);
    EXPECT_EQ(modal.windowHandle()->transientParent(), first.windowHandle());
    first.hide();
    first.show(); // the modal window stands on it: it must not become its parent
    EXPECT_EQ(first.windowHandle()->transientParent(), nullptr);
    ASSERT_TRUE(ChainsEnd()); // else the next modal window hangs the GUI thread
    QDialog another;
    another.setModal(true);
    another.show();
    EXPECT_EQ(another.windowHandle()->transientParent(), modal.windowHandle());
    EXPECT_TRUE(ChainsEnd());
    SetMainForm(nullptr);
    qApp->removeEventFilter(&filter);
}

} // namespace

#include "formsetup_test.moc"
