// phonedesk's call journal as the screen shows it, on a real X server with openbox next to
// linehub: the names of the leftmost column lie inside the window's shape in both views, the
// numbers of "Von" show whole at every font size, and only the user's own column changes are
// kept for the next start.
#include "phonedesk/tapiclient2.h"
#include "tests/phonedesk/phonedeskdesktop.h"

#include <QFile>

namespace {

using namespace qn;
using test::PhonedeskDesktop;
using test::WaitUntil;

const QString kUsedGrid = u"TTapiClient2.UsedGrid"_qs;
const QString kFontSize = u"TTapiClient2.FontSize"_qs;

// The window's parts above and below the journal's rows (caption, the journal's filter panel,
// the number panel).
constexpr int kCaptionHeight = 25;
constexpr int kFilterPanelHeight = 41;
constexpr int kNumberPanelHeight = 87;

// Text, as the black and dark blue letters are drawn; the selection's, the header's and the
// account's light blue are lighter.
bool Dark(quint32 rgb)
{
    return (299 * int(rgb >> 16 & 0xff) + 587 * int(rgb >> 8 & 0xff) + 114 * int(rgb & 0xff)) / 1000 < 80;
}

int Brightness(quint32 rgb)
{
    return int(rgb >> 16 & 0xff) + int(rgb >> 8 & 0xff) + int(rgb & 0xff);
}

// The journal's part of the window: from below its filter panel to the number panel.
QRect JournalArea(const QRect& window)
{
    return window.adjusted(0, kCaptionHeight + kFilterPanelHeight, 0, -kNumberPanelHeight);
}

// A part of the screen, read by screen points.
struct ScreenPart {
    QRect rect;
    test::TScreenPixels pixels;
    quint32 At(int x, int y) const { return pixels.At(x - rect.left(), y - rect.top()); }
};

std::optional<ScreenPart> ReadScreen(const test::XDesktop& desktop, const QRect& rect)
{
    std::optional<test::TScreenPixels> pixels = desktop.ScreenImage(rect);
    return pixels ? std::optional<ScreenPart>(ScreenPart{rect, std::move(*pixels)}) : std::nullopt;
}

int DarkPixels(const ScreenPart& pixels, const QRect& part)
{
    int count = 0;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        for (int x = part.left(); x <= part.right(); ++x)
            count += Dark(pixels.At(x, y));
    }
    return count;
}

// The grid as the screen shows it: the right edges of its first two columns, read from the
// header's one-pixel separators (lines higher than any caption letter, darker than the header
// beside them), and the first row's number (the dark first line in "Von").
struct ShownGrid {
    QList<int> separators;
    QRect number; // the number's dark pixels
    bool numberEndsInADigit = false;
};

std::optional<ShownGrid> ReadGrid(const test::XDesktop& desktop, const QRect& window)
{
    const QRect area = JournalArea(window);
    const std::optional<ScreenPart> pixels = ReadScreen(desktop, area);
    if (!pixels)
        return std::nullopt;
    ShownGrid grid;
    const int top = area.top() + 6, bottom = area.top() + 16;
    for (int x = area.left() + 1; x < area.right(); ++x) {
        const quint32 edge = pixels->At(x, top);
        bool separator = true;
        for (int y = top; y <= bottom && separator; ++y) {
            const quint32 here = pixels->At(x, y);
            separator = here == edge && Brightness(pixels->At(x - 1, y)) > Brightness(here)
                     && Brightness(pixels->At(x + 1, y)) > Brightness(here);
        }
        if (separator)
            grid.separators.append(x);
    }
    if (grid.separators.size() < 2)
        return grid;
    // Below the header, between the first column's edge and the second's.
    const int left = grid.separators[0] + 1, right = grid.separators[1] - 1;
    int first = -1, last = -1;
    for (int y = area.top() + 24; y <= area.bottom(); ++y) {
        bool dark = false;
        for (int x = left; x <= right && !dark; ++x)
            dark = Dark(pixels->At(x, y));
        if (dark && first < 0)
            first = y;
        if (!dark && first >= 0) {
            last = y - 1;
            break;
        }
        if (dark)
            last = y;
    }
    if (first < 0)
        return grid;
    int end = -1, start = -1;
    for (int x = left; x <= right; ++x) {
        for (int y = first; y <= last; ++y) {
            if (Dark(pixels->At(x, y))) {
                end = x;
                if (start < 0)
                    start = x;
            }
        }
    }
    grid.number = QRect(QPoint(start, first), QPoint(end, last));
    // A digit's last stroke runs through most of the line's height; the dots of "…" keep to
    // its foot.
    int stroke = 0;
    for (int y = first; y <= last; ++y)
        stroke += Dark(pixels->At(end, y)) || Dark(pixels->At(end - 1, y));
    grid.numberEndsInADigit = 2 * stroke >= grid.number.height();
    return grid;
}

struct PhonedeskJournalDesktop : PhonedeskDesktop {
    void SetUp() override
    {
        PhonedeskDesktop::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Today's calls with the names and twelve-digit numbers of an office.
        QProcess* fill = programs.Start(u"qn_journalfill"_qs, {u"8"_qs, u"0"_qs}, {}, QProcess::ForwardedErrorChannel);
        ASSERT_TRUE(fill->waitForFinished(60000));
        ASSERT_EQ(fill->exitCode(), 0);
        StartLinehub();
    }

    QString LayoutFile() const { return env.path(u"documents/QN-ClientRoot/default/TAPI/Setup/COL.VST"_qs); }

    std::optional<QRect> Shown(const QString& window) { return desktop.WindowGeometry(window); }

    // A right click opens the journal's menu at the pointer; clicked again where a click came
    // before the window took it.
    bool OpenMenuAt(const QPoint& point)
    {
        const auto menuShown = [&] {
            for (const QString& shown : desktop.VisibleWindowsOf(phonedesk->processId())) {
                const std::optional<QRect> menu = Shown(shown);
                if (menu && (menu->topLeft() - point).manhattanLength() <= 4)
                    return true;
            }
            return false;
        };
        for (int click = 0; click < 3; ++click) {
            if (MoveTo(point) && Pointer({u"click"_qs, u"3"_qs}) && WaitUntil(menuShown, 5000, 50))
                return true;
        }
        return false;
    }

    // The grid once its first row's number is drawn (wider than a given width).
    std::optional<ShownGrid> WaitForGrid(const QString& window, int wider = 0)
    {
        std::optional<ShownGrid> grid;
        WaitUntil([&] {
            const std::optional<QRect> place = Shown(window);
            grid = place ? ReadGrid(desktop, *place) : std::nullopt;
            return grid && grid->number.width() > wider;
        }, 15000, 50);
        return grid;
    }
};

TEST_F(PhonedeskJournalDesktop, NamesOfTheLeftmostColumnLieInsideTheWindowsShapeInBothViews)
{
    for (const bool grid : {true, false}) {
        SCOPED_TRACE(grid ? "grid" : "list");
        ASSERT_TRUE(WriteSetting(kUsedGrid, grid));
        const std::optional<QString> window = StartPhonedesk();
        ASSERT_TRUE(window) << "phonedesk shows no window";
        const std::optional<QRect> place = Shown(*window);
        ASSERT_TRUE(place);
        const QRect area = JournalArea(*place);
        // The first column the shape shows, and the names' first letters right of it.
        const QRect edge(area.left() + kWindowShapeInset, area.top(), 1, area.height());
        const QRect names(edge.left() + 1, area.top(), 60, area.height());
        std::optional<ScreenPart> pixels;
        ASSERT_TRUE(WaitUntil([&] { return (pixels = ReadScreen(desktop, area)) && DarkPixels(*pixels, names) > 0; },
                              15000, 50))
            << "the journal shows no names";
        EXPECT_EQ(DarkPixels(*pixels, edge), 0) << "letters are cut by the window's shape";
        ASSERT_TRUE(EndPhonedesk());
    }
}

TEST_F(PhonedeskJournalDesktop, NumbersOfTwelveDigitsShowWholeAtEveryFontSizeAtTheStartAndAfterTheMenu)
{
    ASSERT_TRUE(WriteSetting(kUsedGrid, true));
    for (int size = 8; size <= 12; ++size) {
        SCOPED_TRACE(size);
        ASSERT_TRUE(WriteSetting(kFontSize, size));
        const std::optional<QString> window = StartPhonedesk();
        ASSERT_TRUE(window) << "phonedesk shows no window";
        const std::optional<ShownGrid> grid = WaitForGrid(*window);
        ASSERT_TRUE(grid && grid->number.isValid()) << "no number shown";
        EXPECT_TRUE(grid->numberEndsInADigit) << "the number is cut";
        EXPECT_LT(grid->number.right(), grid->separators[1] - 1) << "the number runs to the column's edge";
        ASSERT_TRUE(EndPhonedesk());
    }

    // From 8 up to 12 by the journal's menu: a right click on the rows, "Schrift +".
    ASSERT_TRUE(WriteSetting(kFontSize, 8));
    const std::optional<QString> window = StartPhonedesk();
    ASSERT_TRUE(window) << "phonedesk shows no window";
    std::optional<ShownGrid> grid = WaitForGrid(*window);
    ASSERT_TRUE(grid && grid->number.isValid()) << "no number shown";
    for (int size = 9; size <= 12; ++size) {
        SCOPED_TRACE(size);
        const int before = grid->number.width();
        ASSERT_TRUE(OpenMenuAt(grid->number.center() - QPoint(grid->number.width(), 0))) << "no menu";
        ASSERT_TRUE(desktop.Run(u"xdotool"_qs, {u"key"_qs, u"Down"_qs, u"Return"_qs}));
        ASSERT_TRUE(WaitUntil([&] { return ReadSetting(kFontSize) == size; }, 10000));
        grid = WaitForGrid(*window, before);
        ASSERT_TRUE(grid && grid->number.width() > before) << "the font did not grow";
        EXPECT_TRUE(grid->numberEndsInADigit) << "the number is cut";
        EXPECT_LT(grid->number.right(), grid->separators[1] - 1) << "the number runs to the column's edge";
    }
}

TEST_F(PhonedeskJournalDesktop, AShrinkAndARestartKeepTheColumnsTheUserSet)
{
    ASSERT_TRUE(WriteSetting(kUsedGrid, true));
    std::optional<QString> window = StartPhonedesk();
    ASSERT_TRUE(window) << "phonedesk shows no window";
    std::optional<ShownGrid> grid = WaitForGrid(*window);
    ASSERT_TRUE(grid && grid->number.isValid()) << "no number shown";
    std::optional<QRect> place = Shown(*window);
    ASSERT_TRUE(place);
    EXPECT_FALSE(QFile::exists(LayoutFile())) << "a layout saved without a change of the user's";

    // The user widens "Name" by its header's edge: that is saved.
    const int nameRight = grid->separators[0];
    const int header = JournalArea(*place).top() + 11;
    ASSERT_TRUE(DragFromTo(QPoint(nameRight, header), QPoint(nameRight + 30, header)));
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(LayoutFile()); }, 10000)) << "the user's layout is not saved";
    grid = WaitForGrid(*window);
    ASSERT_TRUE(grid && !grid->separators.isEmpty());
    const int widened = grid->separators[0] - place->left();
    EXPECT_NEAR(widened, nameRight + 30 - place->left(), 2);
    QFile saved(LayoutFile());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray layout = saved.readAll();
    saved.close();

    // Shrunk to its least width, the columns are narrowed to the rows; the user's layout stays.
    ASSERT_TRUE(desktop.Run(u"xdotool"_qs, {u"windowsize"_qs, *window, u"100"_qs, u"300"_qs}));
    ASSERT_TRUE(WaitUntil([&] { return (place = Shown(*window)) && place->width() < 200; }, 10000));
    ASSERT_TRUE(WaitUntil([&] {
        const std::optional<ShownGrid> narrow = ReadGrid(desktop, *place);
        return narrow && !narrow->separators.isEmpty() && narrow->separators[0] < place->right();
    }, 10000)) << "the columns are not narrowed";
    ASSERT_TRUE(EndPhonedesk());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), layout) << "the narrowed columns were saved as the user's layout";
    saved.close();

    // The next start, at the window's usual size, shows the user's columns.
    ASSERT_TRUE(WriteSetting(u"TTapiClient2.Width"_qs, 0));
    ASSERT_TRUE(WriteSetting(u"TTapiClient2.Height"_qs, 0));
    window = StartPhonedesk();
    ASSERT_TRUE(window) << "phonedesk shows no window";
    grid = WaitForGrid(*window);
    place = Shown(*window);
    ASSERT_TRUE(grid && place && grid->separators.size() >= 2);
    EXPECT_NEAR(grid->separators[0] - place->left(), widened, 2);
    EXPECT_TRUE(grid->numberEndsInADigit) << "the number is cut";
}

} // namespace
