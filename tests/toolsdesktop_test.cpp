// linesetup and relauncher on a real X desktop with a window manager: their windows carry the
// titles the user is meant to read, with nothing appended, and the buttons their border allows.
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

} // namespace
