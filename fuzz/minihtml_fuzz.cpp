// Feeds arbitrary bytes as rich text to the parser, the measuring pass and the drawing pass.
#include "uikit/imagelist.h"
#include "uikit/minihtml/minihtmlattributes.h"
#include "uikit/minihtml/minihtmlmarkup.h"
#include "uikit/minihtml/minihtmlrenderer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdlib>

namespace {

// Drawing needs a Qt GUI application, so one is made per process on the offscreen platform and no
// display is used; the statics keep argc and argv valid for as long as it lives.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "minihtml_fuzz";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication* app = new QGuiApplication(argc, argv); // lives until the process ends
    Q_UNUSED(app);
}

// Hands each token's tag text to the reader for its kind, so every attribute parser sees fuzz
// text; tokens of other kinds are skipped.
void readEveryTag(const qn::THtmlMarkup& markup)
{
    for (const qn::THtmlToken& token : markup.tokens) {
        const QStringView tag = markup.tokenText(token);
        switch (token.kind) {
        case qn::THtmlTagKind::Font: (void)qn::ReadFontTag(tag); break;
        case qn::THtmlTagKind::Paragraph: (void)qn::ReadParagraphTag(tag); break;
        case qn::THtmlTagKind::Body: (void)qn::ReadBodyTag(tag); break;
        case qn::THtmlTagKind::Image: (void)qn::ReadImageTag(tag); break;
        case qn::THtmlTagKind::Anchor: (void)qn::AnchorTarget(tag); break;
        case qn::THtmlTagKind::Indent: (void)qn::IndentTagPosition(tag); break;
        case qn::THtmlTagKind::Rotate: (void)qn::RotateTagAngle(tag); break;
        default: break;
        }
    }
}

} // namespace

// The application and Qt's font caches live until the process ends; only their leaks are expected.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt6Gui.so\nleak:libfontconfig.so\nleak:libfreetype.so\nleak:libharfbuzz.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 8192)
        return 0;
    ensureApplication();
    const uint8_t flags = data[0];
    // Latin-1 maps each remaining byte to one character, so any bytes form valid text with codes
    // up to 255.
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    readEveryTag(qn::ParseMiniHtml(text, qn::TAmpersandRule::Mnemonic));

    // One image list serves all runs and gets its single picture on the first run, so image tags
    // have something to draw.
    static qn::TImageList images(16, 16);
    if (images.count() == 0) {
        QImage picture(16, 16, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::darkGreen);
        images.add(picture);
    }
    qn::THtmlDrawOptions options;
    // The flag byte sets the options: for example, 0x2D (45) gives variant 0 (45 % 3), word wrap,
    // hit-test only and blink on, and puts the mouse at (25, 9).
    options.variant = static_cast<qn::THtmlVariant>(flags % 3);
    options.wordWrap = flags & 0x04;
    options.hitTestOnly = flags & 0x08;
    options.selected = flags & 0x10;
    options.blinkOn = flags & 0x20;
    options.hoverOnlyStyle = flags & 0x40;
    options.hoverIndex = flags & 0x80 ? 1 : -1;
    options.shadowOffset = 1;
    options.mouse = QPoint(20 + flags % 40, 4 + flags % 20);
    options.images = &images;

    QImage canvas(160, 80, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    // The text is drawn into a 150 by 70 box and measured at width 150. Both must give a positive
    // height, and a hovered link's index may not exceed the link count.
    const qn::THtmlDrawResult drawn = qn::DrawHTMLText(painter, text, QRect(2, 2, 150, 70), options);
    const qn::THtmlDrawResult measured = qn::MeasureHTMLText(painter.font(), text, QRect(0, 0, 150, 0), options);
    if (drawn.sizeY <= 0 || measured.sizeY <= 0 || (drawn.overAnchor && drawn.hitLinkIndex > drawn.linkCount))
        std::abort();
    return 0;
}
