/*
 * Tests the message list view against a real TMessageListModel shown in a 300 × 400 widget with
 * selection style 5. The areas covered are line measuring and stacking, selection, blink and
 * colour painting read back from grabbed pixels, anchor clicks through a recording launcher, hints
 * found through the shown-hint test helper, typed search, sideways scrolling, sorting and the
 * plain-text conversion. The fixture wraps the model in QAbstractItemModelTester in warning mode,
 * so a model fault only warns and does not fail a test. Most tests show the view and process
 * events before they check, because heights and rectangles depend on the viewport size.
 */
#include "callpopup/messagelistmodel.h"
#include "callpopup/messagelistview.h"
#include "callpopup/notifierpictures.h"
#include "callpopup/plaintext.h"
#include "foundation/shell/shellex.h"
#include "tests/support/recordinglauncher.h"
#include "tests/support/shownhint.h"
#include "uikit/minihtml/htmlhintpopup.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHelpEvent>
#include <QKeySequence>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace qn;

namespace {

struct List : ::testing::Test {
    TMessageListModel model;
    // Members are built in declaration order, so the tester watches the model before the view
    // attaches to it.
    QAbstractItemModelTester tester {&model, QAbstractItemModelTester::FailureReportingMode::Warning};
    TMessageListView view {model};

    List()
    {
        view.resize(300, 400);
        // Style 5 is the framed two-part gradient that the selection test reads back.
        view.SetComponentStyle(5);
    }
    // Each line goes at the end with an empty record.
    void Add(const QString& text) { model.InsertLine(model.rowCount(), text, {}); }
    QImage Grab()
    {
        view.viewport()->update();
        return view.viewport()->grab().toImage();
    }
    // A point over the line's anchor: the first one the hit test finds.
    std::optional<QPoint> AnchorPoint(int row)
    {
        const QRect rect = view.visualRect(model.index(row));
        for (int x = rect.left(); x < rect.right(); x += 2) {
            const QPoint point(x, rect.center().y());
            if (!view.AnchorAt(point).isEmpty())
                return point;
        }
        return std::nullopt;
    }
};

// Both areas are compared pixel by pixel, edges included; the images must be the same size.
bool Differs(const QImage& a, const QImage& b, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                return true;
        }
    }
    return false;
}

} // namespace

TEST_F(List, LineHeightsFollowTheTextUpToTheCap)
{
    QString tall;
    for (int i = 0; i < 40; ++i)
        tall += u"Zeile<BR>"_qs;
    // Forty rows render taller than the cap, so the result is 251 + 4.
    EXPECT_EQ(view.MeasureLine(tall), 255);
    const int one = view.MeasureLine(u"kurz"_qs);
    EXPECT_GT(one, 8);
    // Two rows measure less than twice one row, because the 4 px padding is added only once.
    EXPECT_LT(view.MeasureLine(u"kurz<BR>zwei"_qs), 2 * one);
    EXPECT_GT(view.MeasureLine(u"kurz<BR>zwei"_qs), one);

    // A line added to a long list is the only one measured.
    for (int i = 0; i < 50; ++i)
        Add(u"Zeile %1"_qs.arg(i));
    view.show();
    // Let the remeasure that showing the view starts run out first; a slow machine would
    // otherwise count it against the insert.
    QTest::qWait(TMessageListView::kRemeasureDelayMs + 100);
    // MeasureCount counts the measure calls the model makes.
    const int before = model.MeasureCount();
    model.InsertLine(0, u"neu"_qs, {});
    QCoreApplication::processEvents();
    // Only the new line is measured, not the 50 already present.
    EXPECT_EQ(model.MeasureCount(), before + 1);
    // A single-row line is as tall as "kurz" measured before the show.
    EXPECT_EQ(view.visualRect(model.index(0)).height(), one);
}

TEST_F(List, RowsStayStackedThroughInsertsUpdatesAndScrolling)
{
    // Every third line has two rows, so the heights vary and stacking errors would show.
    for (int i = 0; i < 40; ++i)
        Add(i % 3 == 0 ? u"Zeile %1<BR>zweite Zeile"_qs.arg(i) : u"Zeile %1"_qs.arg(i));
    view.show();
    auto expectStacked = [&](const char* step) {
        SCOPED_TRACE(step);
        // Each row must start where the previous one ended, fill the viewport width and have the
        // height MeasureLine gives. Fully visible rows must also be found again from their centre.
        int top = view.visualRect(model.index(0)).top();
        for (int row = 0; row < model.rowCount(); ++row) {
            const QRect rect = view.visualRect(model.index(row));
            ASSERT_EQ(rect.top(), top) << row;
            ASSERT_EQ(rect.height(), view.MeasureLine(model.Text(row))) << row;
            ASSERT_EQ(rect.width(), view.viewport()->width());
            if (rect.top() >= 0 && rect.bottom() < view.viewport()->height()) {
                ASSERT_EQ(view.indexAt(rect.center()).row(), row);
            }
            top += rect.height();
        }
        // The scroll range is the total line height minus the viewport height, and 0 when
        // everything fits.
        EXPECT_EQ(view.verticalScrollBar()->maximum(), std::max(0, top - view.visualRect(model.index(0)).top() - view.viewport()->height()));
    };
    expectStacked("filled");
    model.InsertLine(0, u"neu<BR>oben<BR>drei"_qs, {});
    model.InsertLine(20, u"mitten"_qs, {});
    expectStacked("inserted");
    model.UpdateLine(5, u"jetzt<BR>zwei Zeilen"_qs, {});
    expectStacked("updated");
    view.scrollTo(model.index(10), QAbstractItemView::PositionAtTop);
    EXPECT_EQ(view.visualRect(model.index(10)).top(), 0);
    view.scrollTo(model.index(model.rowCount() - 1));
    // Scrolling to the last row puts its bottom on the viewport's last pixel.
    EXPECT_EQ(view.visualRect(model.index(model.rowCount() - 1)).bottom(), view.viewport()->height() - 1);
    expectStacked("scrolled");
    view.resize(200, 300);
    // The resize alone may wait for the delayed remeasure, so the remeasure is run at once.
    model.RemeasureAll();
    expectStacked("remeasured");
    model.Clear();
    // A cleared list has no line at the top-left and nothing to scroll.
    EXPECT_FALSE(view.indexAt(QPoint(5, 5)).isValid());
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 0);
}

TEST_F(List, StyleFiveSelectionIsTheTwoPartGradientWithSilverFrameAndBlackText)
{
    // The line's own colour is red, so red pixels would show that the markup colour beat the
    // selection's font colour.
    const QString text = u"<FONT color=\"clRed\">Anruf</FONT>"_qs;
    EXPECT_EQ(PlainText(text), u"Anruf"_qs);
    Add(text);
    Add(u"zweite"_qs);
    view.show();
    view.setCurrentIndex(model.index(0));
    QCoreApplication::processEvents();
    const QImage image = Grab();
    const QRect line = view.visualRect(model.index(0));
    ASSERT_GT(line.height(), 10);
    // Ten pixels in from the right edge lie beside the short text, so only background and frame
    // are read there.
    const int x = line.right() - 10; // right of the text
    EXPECT_EQ(image.pixelColor(line.right(), line.center().y()), ColorToQColor(clSilver));
    EXPECT_EQ(image.pixelColor(x, line.top()), ColorToQColor(clSilver));
    const QColor upper = image.pixelColor(x, line.top() + 3);
    const QColor lower = image.pixelColor(x, line.bottom() - 3);
    // The upper half of the gradient must be clearly bluer than the lower half, which shows that
    // the two parts differ.
    EXPECT_EQ(upper.red(), 255);
    EXPECT_GT(upper.blue(), 160);
    EXPECT_LT(lower.blue(), 160);
    EXPECT_GT(upper.blue(), lower.blue() + 40);
    // The selected line's text is black, whatever its markup said.
    bool black = false, red = false;
    // The first 40 px of the line hold the start of the text; it is scanned for dark and for red
    // pixels.
    for (int y = line.top(); y <= line.bottom(); ++y) {
        for (int px = line.left(); px < line.left() + 40; ++px) {
            const QColor c = image.pixelColor(px, y);
            black = black || (c.red() < 60 && c.green() < 60 && c.blue() < 60);
            red = red || (c.red() > 200 && c.green() < 60 && c.blue() < 60);
        }
    }
    EXPECT_TRUE(black);
    EXPECT_FALSE(red);
    // The unselected line stays white.
    EXPECT_EQ(image.pixelColor(x, view.visualRect(model.index(1)).center().y()), QColor(Qt::white));
}

TEST_F(List, BlinkingLinesChangeEveryFifthTickAndOthersStay)
{
    // Only the first line carries the blink tag.
    Add(u"<blink>Achtung</blink>"_qs);
    Add(u"ruhig"_qs);
    view.show();
    QCoreApplication::processEvents();
    const QImage on = Grab();
    EXPECT_TRUE(view.BlinkPhase());
    // Four ticks keep the phase; the fifth flips it.
    for (int i = 0; i < 4; ++i)
        view.BlinkTick();
    EXPECT_TRUE(view.BlinkPhase());
    view.BlinkTick();
    EXPECT_FALSE(view.BlinkPhase());
    const QImage off = Grab();
    // Only the blinking line's pixels change between the phases.
    EXPECT_TRUE(Differs(on, off, view.visualRect(model.index(0))));
    EXPECT_FALSE(Differs(on, off, view.visualRect(model.index(1))));
    // Five more ticks flip the phase back on.
    for (int i = 0; i < 5; ++i)
        view.BlinkTick();
    EXPECT_TRUE(view.BlinkPhase());
}

TEST_F(List, AnchorsOpenWebAndMailThroughTheCheckedOpenerAndSignalTheRest)
{
    // The recording launcher records the launches instead of starting programs.
    auto launcher = std::make_shared<test::RecordingLauncher>();
    TShellOpener opener(launcher);
    view.SetShellOpener(&opener);
    QSignalSpy clicked(&view, &TMessageListView::AnchorClicked);
    view.show();
    const struct {
        const char* href;
        bool opened;
        bool signalled;
    } cases[] = {
        {"https://example.org/a", true, false},
        {"mailto:eva@example.org", true, false},
        {"javascript://alert(1)", false, false}, // holds "://": the opener refuses it
        {"callback:42", false, true},
    };
    for (const auto& c : cases)
        Add(u"<A href=\"%1\">Verweis</A> Text"_qs.arg(QString::fromLatin1(c.href)));
    QCoreApplication::processEvents();
    int opened = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        SCOPED_TRACE(cases[row].href);
        const std::optional<QPoint> point = AnchorPoint(row);
        ASSERT_TRUE(point.has_value());
        EXPECT_EQ(view.AnchorAt(*point), QString::fromLatin1(cases[row].href));
        const qsizetype signalsBefore = clicked.size();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, *point);
        // Waits up to five seconds for the opener to finish before the launches are counted.
        ASSERT_TRUE(opener.WaitIdle(5000));
        // The running count of cases that should have launched so far.
        opened += cases[row].opened;
        EXPECT_EQ(int(launcher->Calls().size()), opened);
        if (cases[row].opened) {
            EXPECT_EQ(launcher->Calls().back().arguments, QStringList {QString::fromLatin1(cases[row].href)});
        }
        EXPECT_EQ(clicked.size() - signalsBefore, cases[row].signalled ? 1 : 0);
        EXPECT_EQ(view.currentIndex().row(), row); // the line is selected either way
    }
    // Only the callback anchor was signalled, from row 3.
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked.front().at(0).toInt(), 3);
    EXPECT_EQ(clicked.front().at(1).toString(), u"callback:42"_qs);
}

// BR and HR tags become CRLF, and a "<" that starts no tag stays in the text.
TEST(PlainText, DropsMarkupAndKeepsAnOpenBracket)
{
    const struct {
        const char16_t* html;
        const char16_t* plain;
    } cases[] = {
        {u"<b>Anruf</b><br>von <i>Eva</i>", u"Anruf\r\nvon Eva"},
        {u"a<HR>b<Br>c", u"a\r\nb\r\nc"},
        {u"1 < 2 und mehr", u"1 < 2 und mehr"},
        {u"<font color=\"red\">x</font> < y", u"x < y"},
        {u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlainText(QString::fromUtf16(c.html)), QString::fromUtf16(c.plain));
}

TEST_F(List, TypingFindsTheLineThatStartsWithTheText)
{
    // The first line's bold tags must not hide its "A" from the search.
    for (const char16_t* text : {u"<b>Anna</b>", u"Bernd", u"Berta", u"Carl"})
        Add(QString::fromUtf16(text));
    view.SetIncrLookup(true);
    view.setFocus();
    // "b", "be" and "ber" stay on Bernd. "bert" then moves to Berta. Escape empties the text, so
    // "a" alone finds Anna.
    QTest::keyClicks(&view, u"ber"_qs);
    EXPECT_EQ(view.currentIndex().row(), 1);
    QTest::keyClick(&view, Qt::Key_T);
    EXPECT_EQ(view.currentIndex().row(), 2);
    QTest::keyClick(&view, Qt::Key_Escape);
    QTest::keyClick(&view, Qt::Key_A);
    EXPECT_EQ(view.currentIndex().row(), 0);
}

TEST_F(List, MovingThroughTheListStartsANewSearch)
{
    for (const char16_t* text : {u"Anna", u"Bernd", u"Berta", u"Emil"})
        Add(QString::fromUtf16(text));
    view.SetIncrLookup(true);
    view.show();
    view.setFocus();
    // Each of these keys must empty the search text.
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Home, Qt::Key_End,
             Qt::Key_Left, Qt::Key_Right, Qt::Key_Escape}) {
        // Without a selection the search starts from the top.
        view.setCurrentIndex({});
        // Escape empties whatever the previous round typed.
        QTest::keyClick(&view, Qt::Key_Escape);
        QTest::keyClick(&view, Qt::Key_B);
        ASSERT_EQ(view.currentIndex().row(), 1);
        // The moving key may change the selection, but it must also drop the typed "b".
        QTest::keyClick(&view, key);
        // A search that went on with "be" would stay among "Bernd" and "Berta".
        QTest::keyClick(&view, Qt::Key_E);
        EXPECT_EQ(view.currentIndex().row(), 3) << "after key " << QKeySequence(key).toString().toStdString();
    }
}

TEST_F(List, ScrollsSidewaysOnlyWhenAskedAndWorksTheExtentOutAfterTheUpdate)
{
    // Sixty W's are far wider than the 300 px list.
    const QString wide = QString(u'W').repeated(60);
    Add(wide);
    view.show();
    QCoreApplication::processEvents();
    // Off: the line wraps inside the list and no scroll bar shows.
    EXPECT_EQ(view.HorizontalExtent(), 0);
    EXPECT_EQ(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    view.SetScrollHorizontal(true);
    const int first = view.HorizontalExtent();
    EXPECT_GT(first, view.viewport()->width());
    EXPECT_EQ(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The bar covers the part of the extent beyond the viewport.
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), first - view.viewport()->width());
    // The text moves with the scroll bar and may run 4096 px wide.
    const QRect line = view.visualRect(model.index(0));
    view.horizontalScrollBar()->setValue(50);
    EXPECT_EQ(view.TextRect(line).left(), line.left() + 2 - 50);
    EXPECT_EQ(view.TextRect(line).width(), TMessageListView::kScrollLineWidth);

    // A wider line added inside an update widens the extent only when the update ends.
    view.BeginUpdate();
    // The doubled line is wider than anything measured so far.
    Add(wide + wide);
    EXPECT_EQ(view.HorizontalExtent(), first);
    view.EndUpdate();
    EXPECT_GT(view.HorizontalExtent(), first);

    // Lines that fit need no bar; an empty list neither.
    view.SetScrollHorizontal(false);
    EXPECT_EQ(view.HorizontalExtent(), 0);
    EXPECT_EQ(view.TextRect(line).left(), line.left() + 2);
    view.SetScrollHorizontal(true);
    // Clearing the list leaves no extent and puts the scroll value back to 0.
    model.Clear();
    EXPECT_EQ(view.HorizontalExtent(), 0);
    EXPECT_EQ(view.horizontalScrollBar()->value(), 0);
}

TEST_F(List, SortsOnceByPlainTextOrByMarkupAndLinesKeepTheirRecords)
{
    const struct {
        bool withHtml;
        const char* order;
    } cases[] = {
        {false, "a B Z"},
        {true, "Z a B"}, // "<b>" before "<i>" before a letter
    };
    for (const auto& c : cases) {
        model.Clear();
        view.SetSorted(false);
        const QStringList texts {u"<b>Zeta</b>"_qs, u"Beta"_qs, u"<i>alpha</i>"_qs};
        for (const QString& text : texts) {
            TNItem item;
            // The record uid is the text's first letter after any three-character opening tag:
            // "Z", "B" and "a".
            item.MsgUid = QString(text.at(text.startsWith(u'<') ? 3 : 0));
            model.InsertLine(model.rowCount(), text, item);
        }
        // The selection is put on "Beta" to check that it follows its line through the sort.
        view.setCurrentIndex(model.index(1)); // "Beta"
        view.SetSortWithHTML(c.withHtml);
        view.SetSorted(true);
        QStringList order;
        for (int row = 0; row < model.rowCount(); ++row)
            order << model.Item(row).MsgUid;
        EXPECT_EQ(order.join(u' '), QString::fromLatin1(c.order)) << c.withHtml;
        // Finding by uid after the sort gives the row the line moved to, so each line kept its
        // record.
        EXPECT_EQ(model.FindUid(u"B"_qs), int(order.indexOf(u"B"_qs)));
        EXPECT_EQ(view.currentIndex().row(), int(order.indexOf(u"B"_qs))) << "the selection goes with its line";
        // Only setting it sorts: a line added later stays where it went.
        model.InsertLine(0, u"Yps"_qs, {});
        // Setting the flag while it is already on does not sort again.
        view.SetSorted(true);
        EXPECT_EQ(model.Text(0), u"Yps"_qs);
    }
}

TEST_F(List, HeightSettingsMeasureTheLinesAgain)
{
    Add(u"eins<br>zwei<br>drei"_qs);
    Add(u"vier"_qs);
    view.show();
    QCoreApplication::processEvents();
    EXPECT_GT(view.visualRect(model.index(0)).height(), view.visualRect(model.index(1)).height());

    // With auto heights on, the stored height is not used.
    view.SetItemHeight(30); // stored; heights still follow the text
    EXPECT_NE(view.visualRect(model.index(1)).height(), 30);
    view.SetAutoItemHeight(false);
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(view.visualRect(model.index(row)).height(), 30);

    struct {
        const char* what;
        std::function<void()> change;
    } const changes[] = {
        {"line spacing", [this] { view.SetLineSpacing(2); }},
        {"multi-line", [this] { view.SetMultiline(true); }},
        {"picture container", [this] { view.SetPictureContainer(nullptr); }},
        {"images", [this] { view.SetImages(nullptr); }},
    };
    // Each setter must measure both lines exactly once, which adds two to the count.
    for (const auto& c : changes) {
        const int before = model.MeasureCount();
        c.change();
        view.visualRect(model.index(1));
        QCoreApplication::processEvents();
        EXPECT_EQ(model.MeasureCount(), before + 2) << c.what;
    }
}

TEST_F(List, SelectionFocusAndAnchorColoursFollowTheirSwitches)
{
    // The first line is an anchor and the second a shadowed text, both wide enough to count
    // colours in.
    Add(u"<A href=\"x\">WWWWWW</A>"_qs);
    Add(u"<SHAD>MMMMMM</SHAD>"_qs);
    view.show();
    view.setFocus();
    view.setCurrentIndex(model.index(1));
    QCoreApplication::processEvents();
    // Counts pixels within 70 of a colour in each channel, because glyph edges are blended.
    auto count = [](const QImage& image, const QRect& area, const QColor& color) {
        int found = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor pixel = image.pixelColor(x, y); // edges of the glyphs are blended
                found += qAbs(pixel.red() - color.red()) < 70 && qAbs(pixel.green() - color.green()) < 70
                    && qAbs(pixel.blue() - color.blue()) < 70;
            }
        }
        return found;
    };
    const QRect anchorLine = view.visualRect(model.index(0));
    const QRect selectedLine = view.visualRect(model.index(1));

    view.SetUrlColor(0x00FF00); // green, 0x00BBGGRR
    // In the same byte order, 0x0000FF is pure red, which is what the count below looks for.
    view.SetShadowColor(0x0000FF);
    view.SetShadowOffset(2);
    // With the selection off, the selected line's shadow is not covered by the gradient.
    view.SetShowSelection(false);
    QImage image = Grab();
    EXPECT_GT(count(image, anchorLine, QColor(0, 255, 0)), 10) << "unselected anchors in the URL colour";
    EXPECT_GT(count(image, selectedLine, QColor(255, 0, 0)), 10) << "the shadow in its colour";
    // Without the selection switch the selected line keeps the list's colour and no frame.
    EXPECT_EQ(image.pixelColor(selectedLine.right() - 2, selectedLine.top()), QColor(Qt::white));

    // The focus frame's top edge runs right of the text, one pixel inside the line.
    auto focusDots = [&](const QImage& grabbed) {
        int dark = 0;
        // Dark pixels are counted along the row one pixel below the line's top, between 60 and 5
        // px in from its right edge.
        for (int x = selectedLine.right() - 60; x < selectedLine.right() - 5; ++x)
            dark += grabbed.pixelColor(x, selectedLine.top() + 1).lightness() < 60;
        return dark;
    };
    view.SetShowSelection(true);
    image = Grab();
    // Turning the selection back on brings back the silver frame on the right edge.
    EXPECT_EQ(image.pixelColor(selectedLine.right(), selectedLine.center().y()), ColorToQColor(clSilver));
    EXPECT_GT(focusDots(image), 10);
    view.SetShowFocus(false);
    EXPECT_EQ(focusDots(Grab()), 0) << "the focus frame goes with its switch";
}

TEST_F(List, TheAnchorHintEventMayChangeTheHint)
{
    Add(u"<A href=\"callback:7\">Rückruf</A>"_qs);
    view.show();
    QCoreApplication::processEvents();
    // Anchor hints are off by default, so the tooltip would otherwise show nothing.
    view.SetAnchorHint(true);
    QList<int> rows;
    // The handler records the row and puts a prefix in front of the anchor text.
    view.OnAnchorHint = [&rows](int row, QString& anchor) {
        rows << row;
        anchor = u"Zurückrufen: "_qs + anchor;
    };
    const std::optional<QPoint> point = AnchorPoint(0);
    ASSERT_TRUE(point.has_value());
    // The tooltip event goes straight to the viewport, where viewportEvent turns it into the HTML
    // hint.
    QHelpEvent help(QEvent::ToolTip, *point, view.viewport()->mapToGlobal(*point));
    QCoreApplication::sendEvent(view.viewport(), &help);
    EXPECT_EQ(rows, QList<int>{0});
    const THtmlHintPopup* hint = test::ShownHint();
    ASSERT_NE(hint, nullptr);
    // The hint shows the text the handler changed, not the raw anchor.
    EXPECT_EQ(hint->Text(), u"Zurückrufen: callback:7"_qs);
}

// The hint of a line shows the whole line: a call line of four rows with its picture.
TEST_F(List, TheLineHintHoldsTheWholeLine)
{
    // The image list supplies the picture that the line's "idx:0" refers to.
    const TImageList pictures = NotifierPictures();
    view.SetImages(&pictures);
    view.SetItemHint(true);
    view.SetHtmlHint(true);
    view.SetEllipsis(true);
    // A call line of four rows with sizes, indents and a picture, shown as an HTML hint.
    Add(u"<FONT  color=\"#000099FF\" size=\"14\" face=\"Tahoma\"><B>Eva Muster</FONT><BR></B>"
        "<FONT  color=\"#000099FF\" size=\"10\" face=\"Tahoma\"><IND x=\"20\"><b>030 1234567</b><BR>"
        "<IMG src=\"idx:0\"  align=\"middle\"><IND x=\"22\"><FONT color=\"#808080\">10:15:00 15.12.2026</Font>"
        "<br><IND x=\"20\">Anschluß:21"_qs);
    view.show();
    QCoreApplication::processEvents();
    const QPoint point = view.visualRect(model.index(0)).center();
    QHelpEvent help(QEvent::ToolTip, point, view.viewport()->mapToGlobal(point));
    QCoreApplication::sendEvent(view.viewport(), &help);
    const THtmlHintPopup* hint = test::ShownHint();
    ASSERT_NE(hint, nullptr);
    // Drawn with room to spare, the text leaves nothing below the hint's lower edge.
    THtmlHintPopup roomy;
    roomy.ShowText(hint->Text(), QPoint(0, 0), &pictures);
    roomy.resize(hint->width(), hint->height() + 100);
    QImage tall(roomy.size(), QImage::Format_RGB32);
    roomy.render(&tall);
    roomy.hide();
    int below = 0;
    // Scans from the hint's last row to the bottom, skipping the 1 px border; pixels darker than
    // gray 160 count as text.
    for (int y = hint->height() - 1; y < tall.height() - 1; ++y)
        for (int x = 1; x < tall.width() - 1; ++x)
            below += qGray(tall.pixel(x, y)) < 160;
    EXPECT_EQ(below, 0) << "text below the hint's edge: the last row is cut";
}

// The hint draws the line as the list does, with its pictures: named ones from the picture
// container and those addressed by file through the list's picture cache.
TEST_F(List, TheLineHintShowsTheLinesPictures)
{
    QTemporaryDir folder;
    QImage red(24, 24, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    ASSERT_TRUE(red.save(folder.filePath(u"rot.png"_qs)));
    TPictureContainer pictures;
    pictures.add(u"rot"_qs, red);
    view.SetPictureContainer(&pictures);
    // File pictures load only from allowed folders, so the temporary folder is allowed.
    view.PictureCache().setAllowedFolders({folder.path()});
    view.SetItemHint(true);
    view.SetHtmlHint(true);
    view.SetEllipsis(true);
    const QString sources[] = {u"rot"_qs, u"FILE://"_qs + folder.filePath(u"rot.png"_qs)};
    for (const QString& source : sources) {
        SCOPED_TRACE(source.toStdString());
        model.Clear();
        Add(u"<IMG src=\"%1\"> <b>Eva Muster</b><br>Anschluß: Zentrale"_qs.arg(source));
        view.show();
        QCoreApplication::processEvents();
        const QPoint point = view.visualRect(model.index(0)).center();
        QHelpEvent help(QEvent::ToolTip, point, view.viewport()->mapToGlobal(point));
        QCoreApplication::sendEvent(view.viewport(), &help);
        THtmlHintPopup* hint = test::ShownHint();
        ASSERT_NE(hint, nullptr);
        const QImage shown = hint->grab().toImage();
        int redPixels = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                redPixels += (shown.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
        EXPECT_EQ(redPixels, 24 * 24) << "the hint's line without its picture";
    }
}

TEST_F(List, PlainTextOfALineAndOfAnIndexOutsideTheList)
{
    Add(u"<b>Anruf</b><br>von Eva"_qs);
    EXPECT_EQ(view.PlainText(0), u"Anruf\r\nvon Eva"_qs);
    // Below the range, one past the last line, and far past it.
    for (int index : {-1, 1, 100}) {
        try {
            view.PlainText(index);
            // Reaching this line means no exception was thrown.
            ADD_FAILURE() << index;
        } catch (const EHTMListBoxError& error) {
            EXPECT_EQ(error.message(), u"Item index out of range"_qs) << index;
        }
    }
}
