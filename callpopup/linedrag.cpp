/*
 * Builds what a notifier line carries when it is dragged: the sender's mail word as text, and an
 * image of a small HTML card filled from the line's values. LineCardHtml fills a fixed card
 * template, then swaps its default picture for the lowest numbered picture the line's own template
 * uses. MakeLineDrag renders that card and puts it under the cursor.
 */
#include "callpopup/linedrag.h"

#include "callpopup/templatefill.h"
#include "uikit/dragimage/dragpicture.h"

#include <QDrag>
#include <QMimeData>
#include <QPixmap>

namespace qn {

namespace {

const QString kCardTemplate = QStringLiteral(
    "<FONT  color=\"#000099FF\" size=\"2\" face=\"Tahoma\"><B>[NAME]</FONT><BR></B><FONT  color=\"#000099FF\" "
    "size=\"1\" face=\"Tahoma\"><IND x=\"20\"><b>[CALLFROM]</b><BR><IMG src=\"idx:0\"  align=\"middle\"><IND "
    "x=\"22\"><FONT color=\"#808080\">[TIME] [DATE]</Font>");
const QString kDefaultPicture = QStringLiteral("<IMG src=\"idx:0\"");
constexpr int kPictureChoices = 10;

} // namespace

QString ExtractMailWord(const QString& text)
{
    if (!text.contains(u'@'))
        return text;
    QString words = text;
    for (const QChar bracket : {u'<', u'>', u'"'})
        words.replace(bracket, u' ');
    QString found;
    // The last word holding "@" wins: "a@x b@y" gives "b@y".
    for (const QString& word : words.split(u' ', Qt::SkipEmptyParts)) {
        if (word.contains(u'@'))
            found = word;
    }
    return found.trimmed();
}

QString LineDragText(const TNItem& item)
{
    return ExtractMailWord(item.SenderAddress.isEmpty() ? QStringLiteral("Unbekannt") : item.SenderAddress);
}

QString LineCardHtml(const TNItem& item)
{
    QString card = FillTemplate(kCardTemplate, item.Values);
    // Numbers are tried upwards and the first hit is taken, so a template with idx:3 and idx:2
    // gets idx:2. The closing quote in the pattern keeps idx:1 from matching inside idx:10.
    for (int k = 1; k <= kPictureChoices; ++k) {
        const QString picture = QStringLiteral("<IMG src=\"idx:%1\"").arg(k);
        if (item.Template.contains(picture, Qt::CaseInsensitive)) {
            card.replace(kDefaultPicture, picture);
            break;
        }
    }
    return card;
}

QDrag* MakeLineDrag(QObject* source, const TNItem& item, const TImageList* images, const QFont& font)
{
    auto* drag = new QDrag(source);
    auto* data = new QMimeData;
    data->setText(LineDragText(item));
    drag->setMimeData(data);
    const QImage card = RenderHtmlToImage(LineCardHtml(item), images, font);
    drag->setPixmap(QPixmap::fromImage(card));
    // With the hot spot at the card's bottom right corner, the card hangs up and to the left of
    // the cursor.
    drag->setHotSpot(QPoint(card.width(), card.height()));
    return drag;
}

} // namespace qn
