/*
 * Tests the tray balloon in two ways. First, the pure placement function against a 1000×700 work
 * area and a 150×50 balloon for icons at three tray corners, past the right edge and unknown.
 * Second, a real balloon that never learns its icon's place, shows its texts after the wait and
 * deletes itself after its show time.
 */
#include "phonedesk/trayballoon.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace qn;

TEST(TrayBalloon, OpensAtTheTrayIconInsideTheWorkArea)
{
    const QRect area(0, 0, 1000, 700);
    const QSize size(150, 50);
    const struct {
        const char* where;
        QRect icon;
        QRect place;
    } cases[] = {
        {"a tray at the bottom right", QRect(960, 675, 22, 22), QRect(832, 622, 150, 50)},
        {"a tray at the top right", QRect(960, 2, 22, 22), QRect(832, 27, 150, 50)},
        {"a tray at the top left", QRect(5, 2, 22, 22), QRect(5, 27, 150, 50)},
        {"an icon in the right corner's edge", QRect(990, 680, 22, 22), QRect(850, 627, 150, 50)},
        {"no icon known", QRect(), QRect(846, 646, 150, 50)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrayBalloonPlace(size, c.icon, area), c.place) << c.where;
}

// Without a known icon it still shows after its wait, with its title and text, and closes by
// itself.
TEST(TrayBalloon, ShowsItsTextsAndClosesAfterItsTime)
{
    QWidget owner;
    QRect icon;
    // The icon rectangle stays empty, so only the 100 ms wait can make the balloon show. Its 200
    // ms show time keeps the test short.
    auto* balloon = new TTrayBalloon(u"LU-MO"_qs, u"Telefon"_qs, [&] { return icon; }, 200, &owner);
    // A QPointer turns null once the balloon deletes itself on closing, which the last check waits
    // for.
    QPointer<TTrayBalloon> alive(balloon);
    balloon->Start(100);
    EXPECT_FALSE(balloon->isVisible()) << "waits for the tray to place its icon";
    ASSERT_TRUE(QTest::qWaitFor([&] { return balloon->isVisible(); }, 5000));
    EXPECT_EQ(balloon->findChild<QLabel*>(u"BalloonTitle"_qs)->text(), u"LU-MO"_qs);
    EXPECT_EQ(balloon->findChild<QLabel*>(u"BalloonText"_qs)->text(), u"Telefon"_qs);
    EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 5000));
}

} // namespace
