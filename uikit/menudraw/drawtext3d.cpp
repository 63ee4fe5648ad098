/*
 * Draws menu text with a 3D look by painting offset copies in the button highlight and shadow
 * colours, then the text itself on top. CutTextToWidth shortens the text first. It measures with
 * TextWidth under the same flags DrawCopy draws with, so the measured width matches what is
 * painted.
 */
#include "uikit/menudraw/drawtext3d.h"

#include "uikit/colors.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextBoundaryFinder>

namespace qn {
namespace {

constexpr int TextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs;

void DrawCopy(QPainter& painter, int x, int y, const QString& text, const QColor& color)
{
    painter.setPen(color);
    // A 32000-pixel box anchored at (x, y) puts the text's top-left there and is far too large to
    // cut the text.
    painter.drawText(QRect(x, y, 32000, 32000), TextFlags, text);
}

} // namespace

int TextWidth(const QFontMetrics& metrics, const QString& text)
{
    return metrics.boundingRect(QRect(), TextFlags, text).width();
}

QString CutTextToWidth(const QFontMetrics& metrics, const QString& text, int maxWidth)
{
    if (maxWidth <= 0 || TextWidth(metrics, text) <= maxWidth)
        return text;
    const QString dots = QStringLiteral("...");
    // Steps back one grapheme boundary at a time, so a cut never splits a character. For example,
    // "Text bearbeiten" tries "Text bearbeite...", then "Text bearbeit...", and so on until a
    // prefix plus dots fits.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = text.size();
    while (end > 0) {
        graphemes.setPosition(end);
        end = graphemes.toPreviousBoundary();
        if (end <= 0)
            break;
        const QString cut = text.left(end) + dots;
        if (TextWidth(metrics, cut) <= maxWidth)
            return cut;
    }
    return dots;
}

void DrawText3D(QPainter& painter, int x, int y, int maxWidth, T3DEffect effect, const QString& text)
{
    // ox3None draws nothing, not even the plain text.
    if (effect == TOxm::ox3None)
        return;
    const QPen saved = painter.pen();
    const QColor own = saved.color();
    const QColor highlight = ColorToQColor(clBtnHighlight);
    const QColor shadow = ColorToQColor(clBtnShadow);
    const QString shown = CutTextToWidth(QFontMetrics(painter.font()), text, maxWidth);
    QColor last = own;
    switch (effect) {
    case TOxm::ox3Flat:
        last = shadow;
        break;
    case TOxm::ox3Raised:
        // When the pen already has the highlight colour, a highlight copy would not show, so a
        // shadow copy is drawn on the opposite side instead.
        if (own == highlight)
            DrawCopy(painter, x + 1, y + 1, shown, shadow);
        else
            DrawCopy(painter, x - 1, y - 1, shown, highlight);
        break;
    case TOxm::ox3Inset:
        if (own == highlight)
            DrawCopy(painter, x - 1, y - 1, shown, shadow);
        else
            DrawCopy(painter, x + 1, y + 1, shown, highlight);
        break;
    case TOxm::ox3Ridged:
        DrawCopy(painter, x + 1, y + 1, shown, shadow);
        DrawCopy(painter, x - 1, y - 1, shown, highlight);
        break;
    case TOxm::ox3Grooved:
        DrawCopy(painter, x + 1, y + 1, shown, highlight);
        DrawCopy(painter, x - 1, y - 1, shown, shadow);
        break;
    case TOxm::ox3Shadow:
        DrawCopy(painter, x + 2, y + 2, shown, shadow);
        break;
    // Gives an embossed look: a highlight copy one pixel down-right, then the text itself in the
    // shadow colour.
    case TOxm::ox3Disabled:
        DrawCopy(painter, x + 1, y + 1, shown, highlight);
        last = shadow;
        break;
    default:
        break;
    }
    // The main text is drawn last, so the copies show only around its edges. Effects without a
    // case, ox3Normal among them, draw just this text.
    DrawCopy(painter, x, y, shown, last);
    painter.setPen(saved);
}

} // namespace qn
