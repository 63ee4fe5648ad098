#include "uikit/widgets/htmllabel.h"

#include "foundation/shell/shellex.h"
#include "tests/support/animatedgif.h"
#include "tests/support/recordinglauncher.h"
#include "tests/support/shownpixels.h"
#include "tests/support/tempenv.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace qn {
namespace {

QFont testFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(10);
    return font;
}

int lineHeight(const QWidget& widget)
{
    const QFontMetrics metrics(widget.font(), &widget);
    return metrics.height() + qMax(0, metrics.leading());
}

QImage grab(QWidget& widget)
{
    QImage image = widget.grab().toImage();
    image.setDevicePixelRatio(1);
    return image;
}

QRgb rgb(TColor color)
{
    return ColorToQColor(color).rgb() & 0xFFFFFF;
}

// A label on top of a form, as the box places it: its width comes from the form, its height
// from the text.
struct TopLabel {
    QWidget form;
    THtmlLabel* label = new THtmlLabel;

    TopLabel()
    {
        form.setFont(testFont());
        auto* layout = new QVBoxLayout(&form);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(label);
        layout->addStretch(1);
        label->setGeometry(0, 0, 300, 200); // any height before the layout runs
        label->SetAutoSizing(true);
        form.resize(300, 400);
        form.show();
        layout->activate();
    }
};

TEST(HtmlLabel, AutoSizedLabelTakesItsTextHeightPlusSix)
{
    TopLabel top;
    const int line = lineHeight(*top.label);
    top.label->SetHTMLText(QStringLiteral("erste Zeile\r\nzweite Zeile")); // breaks only as markup
    top.form.layout()->activate();
    EXPECT_EQ(top.label->height(), line + 6);
    EXPECT_EQ(top.label->width(), 300);

    top.label->SetHTMLText(QStringLiteral("erste Zeile<br>zweite Zeile"));
    top.form.layout()->activate();
    EXPECT_EQ(top.label->height(), 2 * line + 6);

    // A narrower form wraps the words onto more lines.
    const QString words = QStringLiteral("Die Verbindung zum Server konnte nicht hergestellt werden.");
    top.label->SetHTMLText(words);
    const int wide = top.label->heightForWidth(2000);
    EXPECT_EQ(wide, line + 6);
    EXPECT_GT(top.label->heightForWidth(120), 2 * line + 6);

    // Frames take their room on both sides; the text is never cut by them.
    top.label->SetBorderWidth(5);
    top.label->SetBevelOuter(TBevelCut::bvRaised);
    EXPECT_EQ(top.label->heightForWidth(2000), line + 6 + 2 * (5 + 1 + 1));

    // Both directions: the widest line decides the width.
    THtmlLabel both;
    both.setFont(testFont());
    both.SetAutoSizing(true);
    both.SetAutoSizeType(TAutoSizeType::asBoth);
    both.SetHTMLText(QStringLiteral("kurz<br>eine längere Zeile"));
    const THtmlDrawResult measured = both.MeasureText(65535);
    EXPECT_EQ(both.sizeHint(), QSize(measured.sizeX + 6, 2 * line + 6));
    EXPECT_FALSE(both.hasHeightForWidth());
}

TEST(HtmlLabel, BevelsBorderAndAnchorColourAreDrawn)
{
    THtmlLabel label;
    label.setFont(testFont());
    label.SetColor(clWhite);
    label.SetBevelOuter(TBevelCut::bvLowered);
    label.SetBorderWidth(3);
    label.SetHTMLText(QStringLiteral("<a href=\"http://example.com\">WWWWWW</a>"));
    label.resize(200, 40);
    const QImage image = grab(label);
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, rgb(clBtnShadow));
    EXPECT_EQ(image.pixel(0, 20) & 0xFFFFFF, rgb(clBtnShadow));
    EXPECT_EQ(image.pixel(199, 39) & 0xFFFFFF, rgb(clBtnHighlight));
    EXPECT_EQ(image.pixel(199, 20) & 0xFFFFFF, rgb(clBtnHighlight));
    EXPECT_EQ(image.pixel(2, 20) & 0xFFFFFF, rgb(clWhite)); // the border in the label's colour

    // Anchor text in blue, starting after bevel, border and the bevel's second shrink.
    int blue = 0;
    int firstBlueX = 200;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 200; ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) == rgb(clBlue)) {
                ++blue;
                firstBlueX = qMin(firstBlueX, x);
            }
        }
    }
    EXPECT_GT(blue, 20);
    EXPECT_GE(firstBlueX, 1 + 3 + 1 + 1);
}

struct ClickFixture {
    test::TempEnv env;
    std::shared_ptr<test::RecordingLauncher> launcher = std::make_shared<test::RecordingLauncher>();
    TShellOpener opener {launcher};
    THtmlLabel label;
    int beeps = 0;
    int anchorClicks = 0;

    ClickFixture()
    {
        label.setFont(testFont());
        label.SetShellOpener(&opener);
        label.SetBeep([this] { ++beeps; });
        label.OnAnchorClick = [this] { ++anchorClicks; };
        label.resize(400, 60);
        label.show();
    }

    // Clicks the first letters of an anchor that starts the text.
    void click(const QString& target)
    {
        label.SetHTMLText(QStringLiteral("<a href=\"%1\">Verweis</a> und Text").arg(target));
        QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(6, lineHeight(label) / 2));
        EXPECT_TRUE(opener.WaitIdle(5000));
    }
};

TEST(HtmlLabel, ClickedAnchorsOpenWebMailAndFileTargetsOnly)
{
    ClickFixture f;
    QDir(f.env.root()).mkpath(QStringLiteral("file:"));
    const QString document = f.env.path(QStringLiteral("file:/notiz.txt"));
    QFile file(document);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Notiz\n");
    file.close();

    const struct {
        QString target;
        QString opened; // empty: nothing handed to the shell
        int beeps;
        int anchorClicks;
    } cases[] = {
        {QStringLiteral("mailto:info@example.com"), QStringLiteral("mailto:info@example.com"), 0, 1},
        {QStringLiteral("https://example.com/a?b=1"), QStringLiteral("https://example.com/a?b=1"), 0, 1},
        {QStringLiteral("kunde"), {}, 0, 0},        // no scheme: the click does nothing
        {QStringLiteral("ftp://example.com/x"), {}, 1, 0}, // refused by the shell opener
        {QStringLiteral("file://") + f.env.path(QStringLiteral("fehlt.txt")), {}, 1, 0},
        // Only the leading scheme goes: the path itself holds "file://" once more.
        {QStringLiteral("FILE://") + f.env.root() + QStringLiteral("/file://notiz.txt"), document, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        const size_t before = f.launcher->Calls().size();
        const int beeps = f.beeps;
        const int clicks = f.anchorClicks;
        f.click(c.target);
        const auto calls = f.launcher->Calls();
        if (c.opened.isEmpty()) {
            EXPECT_EQ(calls.size(), before);
        } else {
            ASSERT_EQ(calls.size(), before + 1);
            ASSERT_EQ(calls.back().arguments.size(), 1);
            EXPECT_EQ(QDir::cleanPath(calls.back().arguments.front()), QDir::cleanPath(c.opened));
        }
        EXPECT_EQ(f.beeps - beeps, c.beeps);
        EXPECT_EQ(f.anchorClicks - clicks, c.anchorClicks);
    }

    // A click beside the anchor does nothing.
    f.label.SetHTMLText(QStringLiteral("Text <a href=\"mailto:a@b.de\">Verweis</a>"));
    QTest::mouseClick(&f.label, Qt::LeftButton, {}, QPoint(3, lineHeight(f.label) / 2));
    EXPECT_TRUE(f.opener.WaitIdle(5000));
    EXPECT_EQ(f.anchorClicks, 3);
}

TEST(HtmlLabel, AnAnchorHandlerTakesEveryTargetInsteadOfTheShell)
{
    ClickFixture f;
    QStringList targets;
    f.label.OnAnchorTarget = [&targets](const QString& target) { targets.append(target); };
    for (const QString& target : {QStringLiteral("y"), QStringLiteral("https://example.com/")})
        f.click(target);
    EXPECT_EQ(targets, (QStringList{QStringLiteral("y"), QStringLiteral("https://example.com/")}));
    EXPECT_TRUE(f.launcher->Calls().empty());
    EXPECT_EQ(f.beeps, 0);
}

TEST(HtmlLabel, HandCursorOverAnchorsOnly)
{
    ClickFixture f;
    f.label.SetHTMLText(QStringLiteral("<a href=\"mailto:a@b.de\">Verweis</a> und Text<br>zweite Zeile"));
    const int middle = lineHeight(f.label) / 2;
    QTest::mouseMove(&f.label, QPoint(6, middle));
    EXPECT_EQ(f.label.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(f.label.AnchorIndex(), 1);
    EXPECT_EQ(f.label.AnchorTarget(), u"mailto:a@b.de");
    EXPECT_EQ(f.label.AnchorRect().top(), 0);
    QTest::mouseMove(&f.label, QPoint(6, lineHeight(f.label) + middle));
    EXPECT_NE(f.label.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(f.label.AnchorIndex(), -1);
}

// The forms' labels (the full renderer) play animated pictures, named or from a file, by
// themselves and while the mouse moves over them; a label draws nothing that is not needed.
TEST(HtmlLabel, AnAnimatedPictureInALabelPlays)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("klingel.gif"));
    ASSERT_TRUE(test::WriteTwoColourGif(path, Qt::red, Qt::blue, 300, 16));

    qint64 now = 0;
    TPictureContainer container;
    container.add(QStringLiteral("Klingel"), TPictureFrames::Read(path, 100));
    container.SetClock([&now] { return now; });
    for (const QString& source : QStringList {QStringLiteral("klingel"), QStringLiteral("FILE://") + path}) {
        SCOPED_TRACE(source.toStdString());
        now = 0;
        THtmlLabel label;
        label.SetVariant(THtmlVariant::Full);
        label.SetPictureContainer(&container);
        label.PictureCache().setAllowedFolders({folder.path()});
        label.PictureCache().SetClock([&now] { return now; });
        label.SetHTMLText(QStringLiteral("<a href=\"https://example.invalid/\">Verweis</a> <img src=\"%1\">").arg(source));
        label.resize(200, 40);
        label.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
        const auto shown = [&label](QRgb colour) { return test::ShownPixels(label, colour) >= 100; };
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown(qRgb(255, 0, 0)); }, 10000));
        now = 300;
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown(qRgb(0, 0, 255)); }, 10000));
        // The mouse moves over the label just as the next frame comes: the hit test of the move
        // must not swallow it.
        now = 600;
        QTest::mouseMove(&label, QPoint(5, 5));
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown(qRgb(255, 0, 0)); }, 10000));
        now = 900;
        QTest::mouseMove(&label, QPoint(8, 6));
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown(qRgb(0, 0, 255)); }, 10000));
    }
}

} // namespace
} // namespace qn
