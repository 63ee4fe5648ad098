// linesetup and relauncher on a real X desktop with a window manager: their windows carry the
// titles the user is meant to read, with nothing appended, and the buttons their border allows;
// linesetup's file dialog comes back in the size it was closed in.
#include "tests/support/notifierprograms.h"
#include "tests/support/tempenv.h"
#include "tests/support/waituntil.h"
#include "tests/support/xdesktop.h"

#include <gtest/gtest.h>

namespace {

using namespace qn;

struct ToolsDesktop : ::testing::Test, test::NotifierPrograms {
    test::TempEnv env;
    test::XDesktop desktop;

    void SetUp() override
    {
        const QStringList missing = test::XDesktop::MissingTools();
        if (!missing.isEmpty())
            GTEST_SKIP() << "no X desktop here, missing: " << missing.join(u' ').toStdString();
        ASSERT_TRUE(desktop.Start()) << desktop.Error().toStdString();
        environment = {u"DISPLAY="_qs + desktop.Display(), u"QT_QPA_PLATFORM=xcb"_qs};
    }

    void TearDown() override { EndAll(); }

    // The titles of the visible windows, as the window manager reads them.
    QStringList Titles() const
    {
        QStringList titles;
        const QString found = desktop.Run(u"xdotool"_qs, {u"search"_qs, u"--onlyvisible"_qs, u"--name"_qs, u"."_qs})
                                  .value_or(QString());
        for (const QString& window : found.split(u'\n', Qt::SkipEmptyParts))
            titles.append(desktop.Run(u"xdotool"_qs, {u"getwindowname"_qs, window}).value_or(QString()).trimmed());
        titles.sort();
        return titles;
    }

    // What the window manager lets the user do with the visible window of that title.
    QString AllowedActions(const QString& title) const
    {
        const std::optional<QString> window = desktop.VisibleWindow(title);
        if (!window)
            return {};
        return desktop.Run(u"xprop"_qs, {u"-id"_qs, *window, u"_NET_WM_ALLOWED_ACTIONS"_qs}).value_or(QString());
    }

    bool Key(const QString& keys) const { return desktop.Run(u"xdotool"_qs, {u"key"_qs, keys}).has_value(); }
    bool ClickAt(const QPoint& point) const
    {
        return desktop.Run(u"xdotool"_qs,
                   {u"mousemove"_qs, QString::number(point.x()), QString::number(point.y()), u"click"_qs, u"1"_qs})
            .has_value();
    }
    bool IsActive(const QString& window) const
    {
        const std::optional<QString> active = desktop.Run(u"xdotool"_qs, {u"getactivewindow"_qs});
        return active && active->trimmed() == window;
    }
};

TEST_F(ToolsDesktop, WindowTitlesReadExactlyAsGiven)
{
    Start(u"relauncher"_qs); // no word: the window waits for the user
    Start(u"linesetup"_qs);  // no linehub: the window waits for its settings
    EXPECT_TRUE(test::WaitUntil([this] { return Titles() == QStringList {u"Einstellen"_qs, u"TAPI"_qs}; }, 20000))
        << Titles().join(u" | ").toStdString();
}

// Dialog-bordered windows of fixed size offer only closing: no minimise or maximise button.
TEST_F(ToolsDesktop, FixedDialogsOfferOnlyTheCloseButton)
{
    Start(u"relauncher"_qs);
    Start(u"linesetup"_qs);
    Start(u"qn_placedform"_qs, {}, {u"box"_qs}); // a message box fixes its size only as it shows
    for (const QString& title : {u"TAPI"_qs, u"Einstellen"_qs, u"Meldung"_qs}) {
        ASSERT_TRUE(test::WaitUntil([&] { return AllowedActions(title).contains(u"_NET_WM_ACTION_CLOSE"); }, 30000))
            << title.toStdString() << " did not show";
        const QString actions = AllowedActions(title);
        EXPECT_FALSE(actions.contains(u"_NET_WM_ACTION_MINIMIZE")) << title.toStdString() << ": " << actions.toStdString();
        EXPECT_FALSE(actions.contains(u"_NET_WM_ACTION_MAXIMIZE")) << title.toStdString() << ": " << actions.toStdString();
    }
}

// The sound button of the account dialog, Esc, again: the file dialog opens each time in the
// size, frame included, that it had when it was closed, also after the user resized it.
TEST_F(ToolsDesktop, TheFileDialogOpensAgainInTheSizeItWasClosedIn)
{
    Start(u"linehub"_qs, {u"QN_START_NOTIFIER=0"_qs});
    Start(u"linesetup"_qs);
    std::optional<QString> setup;
    ASSERT_TRUE(test::WaitUntil([&] { return (setup = desktop.VisibleWindow(u"Einstellen"_qs)).has_value(); }, 30000));
    const std::optional<QRect> setupPlace = desktop.ClientGeometry(*setup);
    ASSERT_TRUE(setupPlace);
    // "TAPI einstellen", the first button at the top left, takes clicks once linehub's
    // settings are there.
    const QPoint accountButton = setupPlace->topLeft() + QPoint(40, 21);
    std::optional<QString> account;
    ASSERT_TRUE(test::WaitUntil([&] {
        if (!(account = desktop.VisibleWindow(u"Accounts"_qs)))
            ClickAt(accountButton) && test::WaitUntil([&] { return desktop.VisibleWindow(u"Accounts"_qs).has_value(); }, 2000);
        return account.has_value();
    }, 40000)) << "no account dialog";
    // Its second page, and the sound button on it.
    ASSERT_TRUE(test::WaitUntil([&] { return IsActive(*account); }, 10000));
    ASSERT_TRUE(Key(u"ctrl+Tab"_qs) && Key(u"Tab"_qs));

    const auto openDialog = [&]() -> std::optional<QString> {
        std::optional<QString> dialog;
        if (!test::WaitUntil([&] { return IsActive(*account); }, 10000) || !Key(u"space"_qs))
            return std::nullopt;
        test::WaitUntil([&] { return (dialog = desktop.VisibleWindow(u"Öffnen"_qs)).has_value(); }, 20000);
        return dialog;
    };
    const auto closeDialog = [&](const QString& dialog) {
        return test::WaitUntil([&] { return IsActive(dialog); }, 10000) && Key(u"Escape"_qs)
            && test::WaitUntil([&] { return !desktop.VisibleWindow(u"Öffnen"_qs); }, 10000);
    };

    std::optional<QString> dialog = openDialog();
    ASSERT_TRUE(dialog) << "no file dialog";
    std::optional<QRect> framed;
    ASSERT_TRUE(test::WaitUntil([&] { return (framed = desktop.FramedGeometry(*dialog)).has_value(); }, 10000));
    QSize closedIn = framed->size();
    ASSERT_TRUE(closeDialog(*dialog));

    for (int opening = 2; opening <= 4; ++opening) {
        SCOPED_TRACE(opening);
        dialog = openDialog();
        ASSERT_TRUE(dialog) << "no file dialog";
        EXPECT_TRUE(test::WaitUntil([&] {
            framed = desktop.FramedGeometry(*dialog);
            return framed && framed->size() == closedIn;
        }, 10000)) << "framed " << (framed ? framed->width() : -1) << "x" << (framed ? framed->height() : -1)
                   << ", closed in " << closedIn.width() << "x" << closedIn.height();
        if (opening == 3) {
            // The user makes it larger before closing it.
            ASSERT_TRUE(desktop.Run(u"xdotool"_qs, {u"windowsize"_qs, *dialog, u"700"_qs, u"480"_qs}));
            ASSERT_TRUE(test::WaitUntil([&] {
                const std::optional<QRect> inside = desktop.ClientGeometry(*dialog);
                return inside && inside->size() == QSize(700, 480);
            }, 10000));
            framed = desktop.FramedGeometry(*dialog);
            ASSERT_TRUE(framed);
            closedIn = framed->size();
        }
        ASSERT_TRUE(closeDialog(*dialog));
    }
}

} // namespace
