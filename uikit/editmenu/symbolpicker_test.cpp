/*
 * Tests the symbol picker from its text rules to its dialog. SplitSymbols turns picker text into
 * symbols. ReadSymbolSettings clamps, defaults and writes back the INI values in a temporary
 * folder. The dialog builds its grid from those settings each time it is shown, and
 * FittingPointSize shrinks a font for long groups. Every test that touches settings uses its own
 * TempEnv folder, so each starts without a UserMode.INI.
 */
#include "uikit/editmenu/symbolcelldelegate.h"
#include "uikit/editmenu/symboldialog.h"
#include "uikit/editmenu/symboltext.h"
#include "foundation/ini/usermode.h"
#include "foundation/text/win1252.h"
#include "tests/support/tempenv.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTableWidget>

namespace qn {
namespace {

// Covers an unclosed group ("x(yz" takes the rest), an empty group (an empty symbol) and a
// surrogate pair ("a" plus an emoji is two symbols, not three). Empty text gives an empty list.
TEST(SymbolText, SplitsCharactersAndGroups)
{
    const struct {
        const char* text;
        QStringList symbols;
    } cases[] = {
        {"ab(cd)", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("cd")}},
        {"x(yz", {QStringLiteral("x"), QStringLiteral("yz")}},
        {"()a", {QString(), QStringLiteral("a")}},
        {"(m²)½", {QStringLiteral("m²"), QStringLiteral("½")}},
        {"a\xF0\x9F\x98\x80", {QStringLiteral("a"), QString::fromUtf8("\xF0\x9F\x98\x80")}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitSymbols(QString::fromUtf8(c.text)), c.symbols) << c.text;
}

// Missing gives the default 30, 10 is raised to 20, 99 is lowered to 50, 35 stays, and a
// non-number falls back to 30.
TEST(SymbolText, SettingsAreClampedDefaultedAndWrittenBack)
{
    test::TempEnv env;
    const QString folder = env.path(QStringLiteral("cfg/"));
    const struct {
        const char* stored;  // null: missing
        int cellSize;
    } sizes[] = {{nullptr, 30}, {"10", 20}, {"99", 50}, {"35", 35}, {"x", 30}};
    for (const auto& c : sizes) {
        SCOPED_TRACE(c.stored ? c.stored : "missing");
        QFile::remove(folder + QStringLiteral("UserMode.INI"));
        bool number = false;
        // A missing entry leaves number false and writes nothing. A non-number is stored as a
        // string so the integer read must reject it.
        const int value = c.stored ? QByteArray(c.stored).toInt(&number) : 0;
        if (number)
            WriteUserModeInteger(QStringLiteral("TSymbolDlg.Grid.XY"), value, folder);
        else if (c.stored)
            WriteUserModeString(QStringLiteral("TSymbolDlg.Grid.XY"), QString::fromLatin1(c.stored), folder);
        EXPECT_EQ(ReadSymbolSettings(folder).cellSize, c.cellSize);
    }

    QFile::remove(folder + QStringLiteral("UserMode.INI"));
    const TSymbolSettings defaults = ReadSymbolSettings(folder);
    // The test expects 68 bytes for the default text: ceil(sqrt(68)) is 9 columns, and 62 symbols
    // need ceil(62 / 9) = 7 rows.
    EXPECT_EQ(Win1252::encode(defaults.text).size(), 68);
    EXPECT_EQ(defaults.symbols.size(), 62);
    EXPECT_EQ(defaults.columns, 9);
    EXPECT_EQ(defaults.rows, 7);
    // Six full rows of 9 leave 8 symbols for the seventh, which is the empty cell the dialog test
    // selects.
    EXPECT_EQ(defaults.symbols.size() - 6 * 9, 8);
    QFile ini(folder + QStringLiteral("UserMode.INI"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray bytes = ini.readAll();
    EXPECT_TRUE(bytes.contains("TSymbolDlg.ASCII.Chars"));
    // The default text was written back as Windows-1252 bytes, so the squared and cubed metre
    // groups appear as single bytes in the file.
    EXPECT_TRUE(bytes.contains("(m\xB2)(m\xB3)"));
    EXPECT_TRUE(bytes.contains("TSymbolDlg.Grid.XY=30"));

    // An empty stored text is replaced by the default, so the 62 symbols come back.
    WriteUserModeString(QStringLiteral("TSymbolDlg.ASCII.Chars"), QString(), folder);
    EXPECT_EQ(ReadSymbolSettings(folder).symbols.size(), 62);
    // "ab(cd)" is 6 bytes, so ceil(sqrt(6)) = 3 columns. Its 3 symbols fit in 1 row, even though
    // the grouping makes fewer symbols than bytes.
    WriteUserModeString(QStringLiteral("TSymbolDlg.ASCII.Chars"), QStringLiteral("ab(cd)"), folder);
    const TSymbolSettings own = ReadSymbolSettings(folder);
    EXPECT_EQ(own.symbols.size(), 3);
    EXPECT_EQ(own.columns, 3);
    EXPECT_EQ(own.rows, 1);
}

// Shows the dialog with default settings, then reshows the same dialog after the settings change.
// The second show expects a different grid, so each show reads the settings again.
TEST(SymbolPicker, GridChoosingAndScreenCap)
{
    test::TempEnv env;
    const QString folder = env.path(QStringLiteral("cfg/"));
    TSymbolDlg dialog(nullptr, folder);
    QStringList chosen;
    dialog.OnInsert = [&](const QString& text) { chosen.append(text); };
    dialog.show();
    QTableWidget* grid = dialog.Grid();
    EXPECT_EQ(grid->columnCount(), 9);
    EXPECT_EQ(grid->rowCount(), 7);
    EXPECT_EQ(grid->columnWidth(0), 30);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Symbol einfügen"));
    // An empty cell (the last row has 8 of 9) passes nothing on but still closes.
    grid->setCurrentCell(6, 8);
    // Row 6, column 8 lies past the 8 symbols of the last row.
    dialog.fokClick();
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    dialog.show();
    grid->setCurrentCell(0, 0);
    // The top-left cell holds the first symbol of the default text.
    dialog.fokClick();
    EXPECT_EQ(chosen, QStringList{QString(QChar(0x201E))});

    // Big cells and many symbols: the dialog stays on the screen and the grid scrolls.
    WriteUserModeInteger(QStringLiteral("TSymbolDlg.Grid.XY"), 50, folder);
    // 900 one-byte characters give sqrt(900) = 30 columns; at 50 pixels each, the grid alone would
    // be 1500 pixels wide.
    WriteUserModeString(QStringLiteral("TSymbolDlg.ASCII.Chars"), QString(900, QChar(u'x')), folder);
    dialog.show();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(dialog.width(), screen.width());
    EXPECT_LE(dialog.height(), screen.height());
    EXPECT_EQ(grid->columnCount(), 30);
    dialog.hide();
}

// "m" fits 30 pixels at 10 points. "mmmm" needs a size strictly between the 4-point floor and 10.
// Forty m's in 20 pixels stop at the floor.
TEST(SymbolPicker, LongGroupsShrinkDownToFourPoints)
{
    QFont font;
    font.setPointSize(10);
    EXPECT_EQ(FittingPointSize(font, QStringLiteral("m"), 30), 10);
    const int smaller = FittingPointSize(font, QStringLiteral("mmmm"), 30);
    EXPECT_LT(smaller, 10);
    EXPECT_GT(smaller, 4);
    EXPECT_EQ(FittingPointSize(font, QString(40, QChar(u'm')), 20), 4);
}

} // namespace
} // namespace qn
