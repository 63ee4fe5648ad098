/*
 * Checks the hide-time rule, the fade title and TNotifierAutoHide's countdown and fade, calling
 * the tick and fade functions directly instead of waiting for timers. The Countdown fixture
 * records alpha, title and hide count in its fields and returns the cursor from a field that the
 * tests move between calls. Each case resets the cursor before Restart, so the show-time position
 * is always (100, 100).
 */
#include "callpopup/autohide.h"
#include "foundation/ini/usermode.h"
#include "tests/support/tempenv.h"

#include <gtest/gtest.h>

using namespace qn;

namespace {

TEST(AutoHideSetting, StoredValuesAndEntriesFollowOneRule)
{
    // Each text goes through AutoHideSecondsFromText and, when it parses as an int, is also stored
    // and read back, so entry and setting must agree.
    struct Case {
        const char* text;
        int seconds;
    } cases[] = {{"0", 0}, {"12", 12}, {"3600", 3600}, {"3601", 30}, {"5000", 30}, {"-5", 30}, {"-3600", 30},
        {" 45 ", 45}, {"abc", 30}, {"", 30}, {"99999999999999999999", 30}};
    test::TempEnv env;
    const QString folder = env.path(QStringLiteral("setup"));
    // A missing key reads as 0, so the window is kept.
    EXPECT_EQ(ReadAutoHideSeconds(folder), 0) << "missing";
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(AutoHideSecondsFromText(text), c.seconds) << c.text;
        bool number = false;
        // Only texts that fit an int can be stored; "abc", "" and the 20-digit number are checked
        // as entries only.
        const int value = text.trimmed().toInt(&number);
        if (!number)
            continue;
        ASSERT_TRUE(WriteUserModeInteger(QStringLiteral("TQNNotifier.AutoHide"), value, folder));
        EXPECT_EQ(ReadAutoHideSeconds(folder), c.seconds) << "stored " << c.text;
    }
}

TEST(AutoHideSetting, FadeTitleCountsTwelveSecondsDown)
{
    // Traced through FadeTitle: 191 gives 11.46, which rounds to 11; 25 gives 1.5, which rounds to
    // 2; 9 gives 0.54, which rounds to 1; 8 gives 0.48, which prints no digits.
    struct Case {
        int alpha;
        const char* title;
    } cases[] = {{200, "Noch 12 Sek."}, {199, "Noch 12 Sek."}, {191, "Noch 11 Sek."}, {25, "Noch 2 Sek."},
        {9, "Noch 1 Sek."}, {8, "Noch  Sek."}, {1, "Noch  Sek."}};
    for (const Case& c : cases)
        EXPECT_EQ(FadeTitle(c.alpha), QString::fromLatin1(c.title)) << c.alpha;
}

struct Countdown : ::testing::Test {
    bool visible = true;
    int alpha = -1;
    QString title;
    int hidden = 0;
    std::optional<QPoint> cursor = QPoint(100, 100);
    // Each callback writes into the fixture's fields; hideAndClear only counts its calls in
    // hidden.
    TNotifierAutoHide autoHide {{.visible = [this] { return visible; },
                                    .setAlpha = [this](int a) { alpha = a; },
                                    .setTitle = [this](const QString& t) { title = t; },
                                    .hideAndClear = [this] { ++hidden; }},
        [this] { return cursor; }};

    void Ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            autoHide.CountdownTick();
    }
    void FadeSteps(int count)
    {
        for (int i = 0; i < count; ++i)
            autoHide.FadeStep();
    }
};

TEST_F(Countdown, CountsOnlyWhileTheCursorIsAwayFromWhereItWasAtShowTime)
{
    // With 2 seconds, two counted ticks bring 2000 down to exactly 0, so no fade starts. A third
    // tick gives -1000 and starts it. With no hide time nothing counts and the remaining time
    // stays 0.
    struct Case {
        const char* name;
        int seconds;
        std::optional<QPoint> cursorAfterShow;
        bool windowVisible;
        int ticks;
        int remainingMs;
        bool fading;
    } cases[] = {
        {"no hide time", 0, QPoint(300, 300), true, 5, 0, false},
        {"cursor never moved", 2, QPoint(100, 100), true, 50, 2000, false},
        {"moved 10 px in x and y", 2, QPoint(110, 90), true, 50, 2000, false},
        {"moved 11 px in y", 2, QPoint(100, 111), true, 2, 0, false},
        {"moved 11 px in x", 2, QPoint(89, 100), true, 3, -1000, true},
        {"cursor cannot be read", 2, std::nullopt, true, 10, 2000, false},
        {"window hidden", 2, QPoint(300, 300), false, 10, 2000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cursor is reset before Restart, so every case starts from the same show-time
        // position; then it moves to the case's position.
        cursor = QPoint(100, 100);
        visible = c.windowVisible;
        autoHide.SetSeconds(c.seconds);
        autoHide.Restart();
        EXPECT_EQ(autoHide.Counting(), c.seconds != 0);
        cursor = c.cursorAfterShow;
        Ticks(c.ticks);
        EXPECT_EQ(autoHide.RemainingMs(), c.remainingMs);
        EXPECT_EQ(autoHide.Fading(), c.fading);
        EXPECT_EQ(autoHide.Counting(), c.seconds != 0 && !c.fading);
        EXPECT_EQ(hidden, 0);
        // Stop between cases, so no running countdown or fade carries over into the reused
        // fixture.
        autoHide.Stop();
    }
}

TEST_F(Countdown, FadeStartsAfterTheSetTimeAndEndsHiddenAndCleared)
{
    autoHide.SetSeconds(30);
    autoHide.Restart();
    EXPECT_EQ(title, u"Meldungen");
    cursor = QPoint(300, 300);
    // 30 ticks reach exactly 0, which is not below zero; the 31st tick starts the fade.
    Ticks(30);
    EXPECT_FALSE(autoHide.Fading()) << "30 s counted, none left over";
    Ticks(1);
    ASSERT_TRUE(autoHide.Fading());
    EXPECT_FALSE(autoHide.Counting());
    FadeSteps(1);
    EXPECT_EQ(alpha, 200);
    EXPECT_EQ(title, u"Noch 12 Sek.");
    // The first step showed 200; 198 more leave 2 shown, and the 200th step shows 1 and hides.
    FadeSteps(198);
    EXPECT_EQ(alpha, 2);
    EXPECT_EQ(hidden, 0);
    FadeSteps(1);
    EXPECT_EQ(alpha, 1);
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(autoHide.Fading());
    // FadeStep returns at once once the fade timer has stopped.
    FadeSteps(5);
    EXPECT_EQ(hidden, 1) << "a stray step after the end does nothing";
}

TEST_F(Countdown, InteractionOrANewNotificationMidFadeRestoresTheWindow)
{
    enum class Act { MouseOverList, NewNotification, TitlePress };
    for (const Act act : {Act::MouseOverList, Act::NewNotification, Act::TitlePress}) {
        SCOPED_TRACE(int(act));
        // With 1 second, two moving ticks give -1000 and start the fade; 100 steps show 200 down
        // to 101.
        autoHide.SetSeconds(1);
        cursor = QPoint(100, 100);
        autoHide.Restart();
        cursor = QPoint(300, 300);
        Ticks(2);
        FadeSteps(100);
        ASSERT_EQ(alpha, 101);
        switch (act) {
        case Act::MouseOverList: autoHide.MouseMovedOverList(); break;
        case Act::NewNotification: autoHide.Restart(); break;
        case Act::TitlePress: autoHide.TitlePressed(); break;
        }
        EXPECT_FALSE(autoHide.Fading());
        EXPECT_TRUE(autoHide.Counting());
        EXPECT_EQ(alpha, 200);
        EXPECT_EQ(title, u"Meldungen");
        EXPECT_EQ(autoHide.RemainingMs(), 1000);
        // The restore stopped the fade timer, so these steps do nothing and the window stays.
        FadeSteps(200);
        EXPECT_EQ(hidden, 0);
    }
}

TEST_F(Countdown, OutsideTheFadeAMoveKeepsCountingAndATitlePressStopsIt)
{
    autoHide.SetSeconds(5);
    autoHide.Restart();
    cursor = QPoint(300, 300);
    Ticks(2);
    autoHide.MouseMovedOverList();
    EXPECT_TRUE(autoHide.Counting());
    // 5000 minus two ticks leaves 3000; outside the fade, a move over the list restarts nothing.
    EXPECT_EQ(autoHide.RemainingMs(), 3000);
    // Outside the fade, a title press only stops the countdown; no fade begins.
    autoHide.TitlePressed();
    EXPECT_FALSE(autoHide.Counting());
    EXPECT_FALSE(autoHide.Fading());
}

} // namespace
