/*
 * Checks the image filters, the wait overlay and the splash list against values worked out by
 * hand. The greyscale cases follow the formula in imagefilters.h, and the tint case checks that
 * every pixel gets the same white alpha. The overlay test checks that it covers its control and
 * follows resizes. The splash test drives the TSplashList singleton through showing, timed
 * closing, a call made from another thread, and closing everything. At the end it clears the
 * registered factory.
 */
#include "uikit/overlay/blendwait.h"
#include "uikit/overlay/imagefilters.h"
#include "uikit/overlay/splashlist.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using namespace qn;

QImage OnePixel(QRgb rgb)
{
    // Format_RGB32 is opaque, so pixel() returns the colour with alpha 255, the same as qRgb().
    QImage image(1, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, rgb);
    return image;
}

TEST(ImageFilters, GreyscaleTable)
{
    // Pure red at amount 0 gives 77*255/256 = 76.7, truncated to 76. White gives 255*255/256 =
    // 254.0, so 254. At amount 20, red becomes 76 + round(179/255*20) = 90 and green becomes 76 +
    // round(-76/255*20) = 70.
    struct Case {
        QRgb in;
        int amount;
        QRgb out;
    } const cases[] = {
        {qRgb(255, 0, 0), 0, qRgb(76, 76, 76)},
        {qRgb(255, 0, 0), 255, qRgb(255, 0, 0)},
        {qRgb(12, 200, 99), 255, qRgb(12, 200, 99)},
        {qRgb(0, 0, 255), 0, qRgb(27, 27, 27)},
        {qRgb(255, 255, 255), 0, qRgb(254, 254, 254)},
        {qRgb(255, 0, 0), 20, qRgb(90, 70, 70)},
    };
    for (const Case& c : cases) {
        QImage image = OnePixel(c.in);
        GreyscaleImage(image, c.amount);
        EXPECT_EQ(image.pixel(0, 0), c.out) << std::hex << c.in << " " << std::dec << c.amount;
    }
}

TEST(ImageFilters, TintHasOneAlphaForEveryPixel)
{
    // A transparent part of the picture must not change how much white it gets.
    QImage image(2, 1, QImage::Format_ARGB32_Premultiplied);
    image.setPixel(0, 0, qRgba(0, 0, 0, 255));
    image.setPixel(1, 0, qRgba(0, 0, 0, 0));
    // The opaque black pixel ends with red 128, which is white at alpha 128. The transparent pixel
    // still ends with alpha 128.
    TintImage(image, 128);
    EXPECT_EQ(qRed(image.pixel(0, 0)), 128);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(image.pixel(1, 0)), 128);
}

TEST(BlendWait, CoversTheControlWithTheGreyedPictureAndFollowsItsSize)
{
    QWidget form;
    form.resize(200, 100);
    QPalette palette = form.palette();
    palette.setColor(QPalette::Window, QColor(255, 0, 0));
    form.setPalette(palette);
    form.setAutoFillBackground(true);
    form.show();

    auto* wait = new TBlendWait(&form, &form, true, 0);
    EXPECT_EQ(wait->geometry(), QRect(0, 0, 200, 100));
    // 76 is the grey of the red window background at amount 0, the same as the first table case.
    // The grab shows that the overlay is drawn over the form.
    EXPECT_EQ(wait->Picture().pixel(10, 10), qRgb(76, 76, 76));
    EXPECT_EQ(form.grab().toImage().pixel(10, 10), qRgb(76, 76, 76));
    form.resize(300, 150);
    // The overlay's geometry is already updated when resize returns, before any event processing.
    EXPECT_EQ(wait->geometry(), QRect(0, 0, 300, 150));

    // Constructed with these arguments, the overlay keeps no picture but still takes the form's
    // full size.
    TBlendWait tinted(&form, nullptr, false, 128);
    EXPECT_TRUE(tinted.Picture().isNull());
    EXPECT_EQ(tinted.geometry(), QRect(0, 0, 300, 150));
}

class TextSplash : public TSplashForm {
public:
    // Records the lines instead of drawing them, so the test can compare them.
    void ShowLines(const QStringList& lines) override { shown = lines; }
    QStringList shown;
};

TEST(SplashList, ShowsRegisteredSplashesAndClosesThemAfterTheNotifyDelay)
{
    TSplashList& list = TSplashList::Instance();
    // There are no splashes yet, so this notify changes nothing and the bounds are empty.
    list.SplashListNotify(2000);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetSplashBounds(), QRect());

    // A QPointer becomes null once WA_DeleteOnClose deletes the form, which the waits below rely
    // on.
    QPointer<TextSplash> made;
    // The factory captures a local by reference, and the list is a singleton that outlives the
    // test. That is why the test registers an empty factory at its end.
    list.RegisterSplashClass([&made] {
        made = new TextSplash;
        made->setGeometry(10, 20, 200, 80);
        return made.data();
    });
    list.ShowSplash({QStringLiteral("Verbinde ...")}, false, nullptr, nullptr);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->shown, QStringList{QStringLiteral("Verbinde ...")});
    EXPECT_EQ(list.GetSplashBounds(), QRect(10, 20, 200, 80));

    // This sets closeRequest and starts the 30 ms single-shot timer. qWaitFor runs the event loop
    // so the timer fires and the closed form is deleted.
    list.SplashListNotify(30);
    EXPECT_TRUE(made->closeRequest);
    EXPECT_EQ(made->CloseDelay(), 30);
    EXPECT_TRUE(QTest::qWaitFor([&made] { return made.isNull(); }, 2000));
    EXPECT_EQ(list.Count(), 0);

    // Another thread's call is carried out on the GUI thread.
    QThread* worker = QThread::create([&list] { list.ShowSplash({QStringLiteral("Aus dem Hintergrund")}, true, nullptr, nullptr); });
    worker->start();
    worker->wait();
    delete worker;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&list] { return list.Count() == 1; }, 2000));
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->closeRequest);
    EXPECT_EQ(made->thread(), QThread::currentThread());
    // This closes immediately, without a delay.
    list.CloseAllSplashes();
    EXPECT_TRUE(QTest::qWaitFor([&made] { return made.isNull(); }, 2000));
    list.RegisterSplashClass({});
}

} // namespace
