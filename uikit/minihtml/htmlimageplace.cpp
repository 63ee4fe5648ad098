/*
 * Resolves the source of a picture tag and places the picture on a line. A source is a shell icon
 * ("SSYS:" or "LSYS:"), an index into the options' image list ("IDX:"), or a named picture from
 * the picture container or cache. The resolved picture carries the room it takes, scaled by the
 * context's scale factors. PlaceHtmlImage uses that room to break the line in layout passes,
 * hit-tests the picture, draws it in drawing passes and raises the line's height and lift.
 */
#include "uikit/minihtml/htmllinepass.h"

#include "uikit/minihtml/htmlpictures.h"
#include "uikit/imagelist.h"
#include "uikit/shellicons.h"

#include <QPainter>

#include <cmath>

namespace qn {

namespace {

// Stretched pictures are bounded like decoded ones.
constexpr int maxPictureSide = 4096;

enum class TPictureKind : quint8 { None, ImageList, ShellIcon, Picture };

// What one source resolved to. The kind selects which of the other fields drawPicture reads, and
// the room stays empty for None.
struct THtmlPicture {
    TPictureKind kind = TPictureKind::None;
    int index = 0;
    bool large = false;
    QString shellValue;
    QImage image;
    TFrameMark frame; // a moving picture's frame is drawn over the background
    QSize drawSize; // pictures: the size drawn
    QSize room;     // the room taken on the line
};

int scaled(int pixels, double scale)
{
    // std::lround rounds halves away from zero, so 15 px at scale 1.5 gives 23.
    return int(std::lround(pixels * scale));
}

bool hasPrefix(const QString& source, QLatin1StringView prefix)
{
    return source.startsWith(prefix, Qt::CaseInsensitive);
}

void resolveNamedPicture(THtmlContext& context, const QString& name, const TImageTagAttributes& attributes,
    THtmlPicture& picture)
{
    const QImage image = NamedHtmlPicture(context, name, &picture.frame);
    if (image.isNull())
        return;
    picture.kind = TPictureKind::Picture;
    picture.image = image;
    // Only a width and a height both of at least 1 stretch the picture, each capped at 4096, so a
    // 6×3 picture with width 20 and height 10 is drawn 20×10. With either missing, the picture
    // keeps its own size.
    if (attributes.width >= 1 && attributes.height >= 1)
        picture.drawSize = QSize(qMin(attributes.width, maxPictureSide), qMin(attributes.height, maxPictureSide));
    else
        picture.drawSize = image.size();
    picture.room = QSize(scaled(picture.drawSize.width(), context.scaleX), scaled(picture.drawSize.height(), context.scaleY));
}

THtmlPicture resolvePicture(THtmlContext& context, const QString& source, const TImageTagAttributes& attributes)
{
    static constexpr QLatin1StringView indexPrefix("IDX:");
    static constexpr QLatin1StringView smallIconPrefix("SSYS:");
    static constexpr QLatin1StringView largeIconPrefix("LSYS:");
    THtmlPicture picture;
    if (hasPrefix(source, smallIconPrefix) || hasPrefix(source, largeIconPrefix)) {
        picture.kind = TPictureKind::ShellIcon;
        picture.large = hasPrefix(source, largeIconPrefix);
        // Both prefixes are five characters long, so cutting the small prefix's length removes
        // either one.
        picture.shellValue = source.mid(smallIconPrefix.size());
        const QSize icon = DrawShellIcon(nullptr, 0, 0, picture.large, picture.shellValue);
        picture.room = QSize(scaled(icon.width(), context.scaleX), scaled(icon.height(), context.scaleY));
        return picture;
    }
    if (context.compact())
        return picture; // menus and labels show shell icons only
    QString name = source;
    if (hasPrefix(source, indexPrefix)) {
        name = source.mid(indexPrefix.size());
        const TImageList* images = context.options.images;
        const int index = ReadTagNumber(name);
        // An "IDX:" value with no image list, or with an index past the list's end, falls through
        // to a named lookup of the text after the prefix.
        if (images && index < images->count()) {
            picture.kind = TPictureKind::ImageList;
            picture.index = index;
            picture.room = QSize(scaled(images->width(), context.scaleX), scaled(images->height(), context.scaleY));
            return picture;
        }
    }
    resolveNamedPicture(context, name, attributes, picture);
    return picture;
}

void drawPicture(THtmlContext& context, const THtmlPicture& picture, int x, int y)
{
    QPainter& painter = *context.painter;
    switch (picture.kind) {
    case TPictureKind::None: break;
    case TPictureKind::ImageList: context.options.images->draw(painter, x, y, picture.index); break;
    case TPictureKind::ShellIcon: DrawShellIcon(&painter, x, y, picture.large, picture.shellValue); break;
    case TPictureKind::Picture: {
        const QRect place(QPoint(x, y), picture.drawSize);
        // A moving picture's frame is drawn over the background.
        if (const QColor background = ColorToQColor(context.background); picture.frame.Animated() && background.isValid())
            painter.fillRect(place, background);
        painter.drawImage(place, picture.image);
        // Only drawing reaches this report; measuring and hit-testing passes resolve the picture
        // but never mark its frame as drawn.
        picture.frame.Drawn();
        break;
    }
    }
}

} // namespace

QImage NamedHtmlPicture(const THtmlContext& context, const QString& name, TFrameMark* mark)
{
    // Names without a colon go to the container and values with "://" go to the cache. Any other
    // value with a colon, such as "C:/x", gives a null image.
    if (!name.contains(u':'))
        return context.options.pictureContainer ? context.options.pictureContainer->find(name, mark) : QImage();
    if (name.contains(QLatin1StringView("://")) && context.options.pictureCache)
        return context.options.pictureCache->picture(name, mark);
    return {};
}

void PlaceHtmlImage(THtmlContext& context, THtmlState& state, THtmlLineWork& work, QStringView tag)
{
    // Counts picture tags in the order this pass meets them. HitTestImage stores the number as
    // hoverImage, and a later pass compares it here to switch to the alt source.
    const int number = ++state.imageCount;
    TImageTagAttributes attributes = ReadImageTag(tag);
    if (context.compact())
        attributes.source = attributes.source.toUpper();
    const QString& source = context.hoverImage == number && !attributes.alternative.isEmpty()
        ? attributes.alternative
        : attributes.source;
    const THtmlPicture picture = resolvePicture(context, source, attributes);
    const int width = picture.room.width();
    const int height = picture.room.height();
    // Unknown sources and zero-sized pictures take no room and are neither hit-tested nor drawn.
    if (picture.kind == TPictureKind::None || width <= 0 || height <= 0)
        return;
    // A picture that would cross the right edge starts the next line, unless it is wider than the
    // line itself. For example, a 300 px picture on a 200 px line is placed here anyway, since no
    // line could hold it.
    if (work.layout() && width + work.x > work.width && width <= work.width) {
        work.overflow = true; // starts the next line
        return;
    }
    HitTestImage(context, state, work, width, height, number);
    if (work.drawing())
        drawPicture(context, picture, work.left, work.top);
    work.x += width;
    work.left += width;
    THtmlLineMetrics& metrics = *work.metrics;
    metrics.height = qMax(metrics.height, height);
    if (work.layout() && attributes.align != TImageTextAlign::Bottom) {
        // The free space is the line height above the font's text height; top alignment lifts by
        // all of it and middle by half. For example, a 32 px picture over 14 px text gives 18, and
        // a middle lift of 9.
        const int free = metrics.height - context.fonts.entry(state.font).textHeight;
        metrics.lift = attributes.align == TImageTextAlign::Top ? free : free / 2;
    }
}

} // namespace qn
