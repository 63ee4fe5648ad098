/*
 * Tests the renderer's picture sources: which file values the cache loads, and how container names
 * ignore case and stretch. They also cover the hit and hover source of a picture inside an anchor,
 * and how animated pictures from a file and from the container show their current frame and report
 * frame changes. Most checks go through DrawHTMLText and read the result's sizeX or the pixels it
 * leaves on a canvas.
 */
#include "uikit/minihtml/htmlpictures.h"

#include "tests/support/animatedgif.h"
#include "uikit/minihtml/minihtmlrenderer.h"

#include <gtest/gtest.h>

#include <functional>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace qn {
namespace {

// Rich texts come from templates and notes: a picture source in them must never reach files
// outside the folders that the program allows.
TEST(HtmlPictures, FilesLoadOnlyFromAllowedFolders)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir(root.path()).mkdir(QStringLiteral("allowed"));
    QDir(root.path()).mkdir(QStringLiteral("secret"));
    QImage picture(5, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString allowedFile = root.filePath(QStringLiteral("allowed/logo.png"));
    const QString secretFile = root.filePath(QStringLiteral("secret/logo.png"));
    ASSERT_TRUE(picture.save(allowedFile));
    ASSERT_TRUE(picture.save(secretFile));
    // This link sits inside the allowed folder but points at the secret file; canonical resolution
    // must refuse it.
    ASSERT_TRUE(QFile::link(secretFile, root.filePath(QStringLiteral("allowed/link.png"))));

    THtmlPictureCache cache;
    cache.setAllowedFolders({root.filePath(QStringLiteral("allowed"))});
    const QString file = QStringLiteral("FILE://");
    struct {
        QString value;
        bool loads;
    } const cases[] = {
        {file + allowedFile, true},
        {QStringLiteral("file://") + allowedFile, true},
        {file + secretFile, false},
        {file + root.filePath(QStringLiteral("allowed/../secret/logo.png")), false},
        {file + root.filePath(QStringLiteral("allowed/link.png")), false},
        {file + root.filePath(QStringLiteral("allowed")), false},
        {QStringLiteral("http://127.0.0.1/logo.png"), false},
        {QStringLiteral("RES://../x"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!cache.picture(c.value).isNull(), c.loads) << c.value.toStdString();

    // Through the renderer: an allowed picture takes its room, a refused one none.
    QImage canvas(100, 40, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    THtmlDrawOptions options;
    options.pictureCache = &cache;
    const auto width = [&](const QString& source) {
        return DrawHTMLText(painter, QStringLiteral("<img src=\"%1\">").arg(source), QRect(0, 0, 100, 40), options).sizeX;
    };
    // sizeX is the room the picture took: the saved picture's 5 px width, or nothing for a refused
    // one.
    EXPECT_EQ(width(file + allowedFile), 5);
    EXPECT_EQ(width(file + secretFile), 0);
    EXPECT_EQ(width(secretFile), 0); // a bare path is a container name, never a file
}

TEST(HtmlPictures, ContainerNamesIgnoreCaseAndStretch)
{
    TPictureContainer container;
    QImage picture(6, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    container.add(QStringLiteral("Logo"), picture);
    THtmlDrawOptions options;
    options.pictureContainer = &container;
    QImage canvas(100, 40, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    // "LOGO" finds the picture added as "Logo", at its natural width of 6.
    EXPECT_EQ(DrawHTMLText(painter, QStringLiteral("<img src=\"LOGO\">"), QRect(0, 0, 100, 40), options).sizeX, 6);
    EXPECT_EQ(DrawHTMLText(painter, QStringLiteral("<img src=\"logo\" width=\"20\" height=\"10\">"), QRect(0, 0, 100, 40), options).sizeX, 20);
    painter.end();
    // Pixel (15, 5) lies outside the natural 6×3 picture, so red there shows that the picture was
    // stretched to 20×10.
    EXPECT_EQ(canvas.pixel(15, 5), qRgb(255, 0, 0));
}

TEST(HtmlPictures, AnchoredPictureIsHitAndShowsItsHoverSource)
{
    TPictureContainer container;
    QImage normal(10, 10, QImage::Format_RGB32);
    normal.fill(Qt::red);
    QImage hover(10, 10, QImage::Format_RGB32);
    hover.fill(Qt::green);
    container.add(QStringLiteral("Bild"), normal);
    container.add(QStringLiteral("Hover"), hover);
    const QString text = QStringLiteral("<a href=\"https://example.invalid/\"><img src=\"Bild\" alt=\"hover\"></a>");
    struct {
        QPoint mouse;
        bool hit;
        QRgb shown;
    } const cases[] = {
        {{6, 5}, true, qRgb(0, 255, 0)},
        {{40, 5}, false, qRgb(255, 0, 0)},
    };
    for (const auto& c : cases) {
        QImage canvas(60, 30, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        THtmlDrawOptions options;
        options.pictureContainer = &container;
        options.mouse = c.mouse;
        const THtmlDrawResult result = DrawHTMLText(painter, text, QRect(0, 0, 60, 30), options);
        painter.end();
        EXPECT_EQ(result.overAnchor, c.hit);
        EXPECT_EQ(result.hitHref, c.hit ? QStringLiteral("https://example.invalid/") : QString());
        EXPECT_EQ(canvas.pixel(5, 5), c.shown);
    }
}

// A picture of several frames is drawn at the frame its clock has reached, over the
// background, and the cache tells when a drawn one has moved on; from a file and by name.
TEST(HtmlPictures, AnimatedPicturesShowTheirCurrentFrame)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString path = root.filePath(QStringLiteral("blink.gif"));
    // The helper writes a two-frame GIF, red then blue; the checks below show the frame changing
    // at 300 on the clock.
    ASSERT_TRUE(test::WriteTwoColourGif(path, Qt::red, Qt::blue, 300, 8));

    qint64 now = 0;
    THtmlPictureCache cache;
    cache.setAllowedFolders({root.path()});
    // Both clocks read now, so setting now moves the animation time of the cache and the container
    // together.
    cache.SetClock([&now] { return now; });
    TPictureContainer container;
    container.add(QStringLiteral("Blink"), TPictureFrames::Read(path, 100));
    container.SetClock([&now] { return now; });

    struct {
        const char* source;
        std::function<bool()> frameChanged;
    } const sources[] = {
        {"FILE://%1", [&cache] { return cache.FrameChanged(); }},
        {"blink", [&container] { return container.FrameChanged(); }},
    };
    for (const auto& source : sources) {
        SCOPED_TRACE(source.source);
        now = 0;
        THtmlDrawOptions options;
        options.pictureCache = &cache;
        options.pictureContainer = &container;
        // The file source gets the GIF's path, and "blink" matches the container's "Blink"
        // regardless of case.
        const QString name = QString::fromLatin1(source.source).replace(QStringLiteral("%1"), path);
        const QString text = QStringLiteral("<img src=\"%1\">").arg(name);
        const auto drawn = [&] {
            QImage canvas(20, 20, QImage::Format_RGB32);
            canvas.fill(Qt::white);
            QPainter painter(&canvas);
            // The painter's green brush must not show at the picture's pixel.
            painter.setBrush(Qt::green);
            DrawHTMLText(painter, text, QRect(0, 0, 20, 20), options);
            painter.end();
            return canvas.pixel(4, 4);
        };
        EXPECT_EQ(drawn(), qRgb(255, 0, 0));
        // At time 0 the first frame is drawn, and nothing has changed since.
        EXPECT_FALSE(source.frameChanged());
        now = 299;
        EXPECT_FALSE(source.frameChanged());
        now = 300;
        // Measuring and hit-testing hand the new frame out but draw nothing: the change stays.
        QImage scratch(20, 20, QImage::Format_RGB32);
        MeasureHTMLText(QFont(), text, QRect(0, 0, 20, 20), options, &scratch);
        HitTestHTMLText(QFont(), text, QRect(0, 0, 20, 20), options, &scratch);
        EXPECT_TRUE(source.frameChanged());
        EXPECT_EQ(drawn(), qRgb(0, 0, 255));
        EXPECT_FALSE(source.frameChanged());
        // With two frames the animation is back at the first at 600, which differs from the blue
        // drawn at 300.
        now = 600; // round again
        EXPECT_TRUE(source.frameChanged());
        EXPECT_EQ(drawn(), qRgb(255, 0, 0));
        // A picture no longer drawn (its line gone) asks for no more repaints.
        now = 900;
        EXPECT_TRUE(source.frameChanged());
        now = 1200;
        // The change at 900 is reported. Without a drawing after it, the change at 1200 is not.
        EXPECT_FALSE(source.frameChanged());
    }
}

} // namespace
} // namespace qn
