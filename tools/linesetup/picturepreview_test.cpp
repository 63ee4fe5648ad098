/*
 * Tests the preview in two ways. PictureRect is checked on a fitting, a wide and a tall picture in
 * a 200x100 box. The label and button state are checked for a real PNG, a text file named .png and
 * a missing file.
 */
#include "tools/linesetup/picturepreview.h"

#include "tests/support/tempenv.h"
#include "tools/linesetup/opensavedialog.h"

#include <QFile>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using namespace qn;

TEST(PicturePreview, APictureFitsCentredOrScaledKeepingItsShape)
{
    const QRect box(0, 0, 200, 100);
    const struct {
        QSize picture;
        QRect placed;
    } cases[] = {
        {{50, 20}, {75, 40, 50, 20}},
        {{400, 100}, {0, 25, 200, 50}},
        {{100, 400}, {87, 0, 25, 100}},
    };
    // For 100x400 the height caps at 100 and the width becomes 25; the left edge is 99 - 24/2 = 87
    // from QRect's integer centre.
    for (const auto& c : cases)
        EXPECT_EQ(TPicturePreview::PictureRect(c.picture, box), c.placed) << c.picture.width();
}

TEST(PicturePreview, ShowsThePicturesSizeOrNothingForOtherFiles)
{
    test::TempEnv env;
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(env.path(u"bild.png"_qs)));
    QFile text(env.path(u"text.png"_qs));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("kein Bild");
    text.close();

    TDDOpenPictureDialog dialog(u"Bilder"_qs);
    EXPECT_TRUE(TDDOpenPictureDialog::PictureFilter().contains(u"*.png"_qs));
    TPicturePreview* preview = dialog.Preview();
    auto* button = preview->findChild<QToolButton*>(u"PreviewButton"_qs);
    const std::tuple<QString, QString, bool> cases[] = {
        {env.path(u"bild.png"_qs), u" (30x20)"_qs, true},
        {env.path(u"text.png"_qs), u"Grafik:"_qs, false},
        {env.path(u"fehlt.png"_qs), u"Grafik:"_qs, false},
    };
    for (const auto& [file, label, enabled] : cases) {
        // Emitting the dialog's currentChanged drives the preview through the connection the
        // dialog makes, as a highlight in the file list would.
        Q_EMIT dialog.currentChanged(file);
        EXPECT_EQ(preview->SizeText(), label) << file.toStdString();
        EXPECT_EQ(button->isEnabled(), enabled);
    }
}

} // namespace
