#include "uikit/minihtml/htmlhintpopup.h"

#include "uikit/screens/monitorplacement.h"

#include <QImage>
#include <gtest/gtest.h>

namespace qn {
namespace {

// A call line as the notifier's default template fills it: four rows in three sizes.
const QString kCallLine = QStringLiteral(
    R"(<FONT  color="#000099FF" size="14" face="Tahoma"><B>Eva Muster</FONT><BR></B>)"
    R"(<FONT  color="#000099FF" size="10" face="Tahoma"><IND x="20"><b>0301234567</b><BR>)"
    R"(<IMG src="idx:0"  align="middle"><IND x="22"><FONT color="#808080">14:07 5.Mrz</Font>)"
    R"(<br><IND x="20">Anschluß:FRITZ! 987654)");
const QString kLongName = QStringLiteral(
    "Müller Sanitär Heizung Lüftung GmbH &amp; Co. KG Niederlassung Berlin-Charlottenburg Kundendienst Notruf");

TMonitorLayout OneMonitor(const QRect& workArea = QRect(0, 0, 1280, 800))
{
    return {TMonitor {QRect(0, 0, 1280, 800), workArea, QStringLiteral("eins")}};
}

// The lowest pixel row inside the border that holds something other than the hint colour;
// -1 when none does.
int LowestInkRow(const QImage& image)
{
    const QRgb background = ColorToQColor(clInfoBk).rgb();
    for (int y = image.height() - 2; y >= 1; --y) {
        for (int x = 1; x < image.width() - 1; ++x) {
            if (image.pixel(x, y) != background)
                return y;
        }
    }
    return -1;
}

// The height of the last row of a text whose rows end with "<br>".
int LastRowHeight(const THtmlHintPopup& hint, const QString& html, const THtmlDrawOptions& options, int width)
{
    const QRect bounds(0, 0, width, 4000);
    const int all = MeasureHTMLText(hint.font(), html, bounds, options, &hint).sizeY;
    const QString before = html.left(html.lastIndexOf(u"<br>", -1, Qt::CaseInsensitive));
    return all - MeasureHTMLText(hint.font(), before, bounds, options, &hint).sizeY;
}

// Every row of the text is drawn, the last one too: ink lies within the last row's height
// above the hint's bottom padding.
TEST(HtmlHintPopup, EveryRowOfTheTextIsDrawn)
{
    const struct {
        const char* name;
        QString html;
    } cases[] = {
        {"a call line of the default template", kCallLine},
        {"a large row over two small ones", u"<FONT size=\"20\">Groß</FONT><br>klein<br>Anschluß: Zentrale"_qs},
        {"rows of one size", u"eins<br>zwei<br>drei"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        THtmlHintPopup hint;
        THtmlDrawOptions options;
        options.variant = THtmlVariant::MessageList;
        hint.ShowText(c.html, QPoint(20, 20), options, OneMonitor());
        const QImage picture = hint.grab().toImage();
        const int lastRow = LastRowHeight(hint, c.html, options, hint.width());
        ASSERT_GT(lastRow, 4);
        EXPECT_GT(LowestInkRow(picture), hint.height() - 3 - lastRow) << "the last row is missing";
    }
}

// A line wider than a hint may be is wrapped and its hint lies on the work area of the monitor
// at its corner, whole: its last row is drawn.
TEST(HtmlHintPopup, AWideLineIsWrappedOntoTheWorkArea)
{
    const QString line = u"<b>"_qs + kLongName + u"</b><br>eva@example.org<br>Anschluß: Zentrale"_qs;
    const TMonitor panelAtTop {QRect(0, 0, 1280, 800), QRect(0, 40, 1280, 760), QStringLiteral("eins")};
    const TMonitor right {QRect(1280, 0, 1024, 768), QRect(1280, 0, 1024, 740), QStringLiteral("zwei")};
    const TMonitor narrow {QRect(0, 0, 400, 800), QRect(0, 0, 400, 800), QStringLiteral("schmal")};
    const struct {
        const char* name;
        TMonitorLayout layout;
        QPoint corner;
        int maxWidth;
    } cases[] = {
        {"near the right edge", {panelAtTop}, QPoint(910, 100), 606},
        {"near the bottom", {panelAtTop}, QPoint(910, 790), 606},
        {"on the second monitor", {panelAtTop, right}, QPoint(2200, 20), 606},
        {"on a narrow monitor", {narrow}, QPoint(100, 100), 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        THtmlHintPopup hint;
        THtmlDrawOptions options;
        options.variant = THtmlVariant::MessageList;
        hint.ShowText(line, c.corner, options, c.layout);
        const QRect place = hint.geometry();
        const int monitor = MonitorAtPoint(c.layout, c.corner);
        EXPECT_TRUE(c.layout[monitor].workArea.contains(place))
            << place.x() << ',' << place.y() << ' ' << place.width() << 'x' << place.height();
        EXPECT_LE(place.width(), c.maxWidth);
        const QImage picture = hint.grab().toImage();
        THtmlDrawOptions wrapped = options;
        wrapped.wordWrap = true;
        const int lastRow = LastRowHeight(hint, line, wrapped, hint.width() - 6);
        EXPECT_GT(LowestInkRow(picture), hint.height() - 3 - lastRow) << "the last row is missing";
    }
}

} // namespace
} // namespace qn
