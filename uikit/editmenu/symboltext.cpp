/*
 * Holds the picker's text rules. SplitSymbols cuts text into single characters and parenthesised
 * groups. ReadSymbolSettings reads the cell size and text from the user-mode INI and then derives
 * the grid shape. The grid's columns come from the text's Windows-1252 byte length and its rows
 * from the symbol count. The default text is built as bytes and decoded through Win1252.
 */
#include "uikit/editmenu/symboltext.h"

#include "foundation/ini/usermode.h"
#include "foundation/text/win1252.h"

#include <cmath>

namespace qn {
namespace {

// Builds the default as raw bytes, in order: four byte ranges, four single bytes, two
// parenthesised groups and eight more bytes, all decoded later as Windows-1252.
QByteArray DefaultSymbolBytes()
{
    QByteArray bytes;
    auto range = [&bytes](int from, int to) {
        for (int b = from; b <= to; ++b)
            bytes.append(char(b));
    };
    range(0x84, 0x8B);
    range(0x91, 0x99);
    range(0x9B, 0x9B);
    range(0xA2, 0xBF);
    for (int b : {0xD7, 0xD8, 0xF8, 0xF7})
        bytes.append(char(b));
    // Each parenthesised pair becomes one symbol of two characters through SplitSymbols.
    bytes.append("(m\xB2)(m\xB3)");
    for (int b : {0x8D, 0xBC, 0xBD, 0xBE, 0xB2, 0xB3, 0xB0, 0xD8})
        bytes.append(char(b));
    return bytes;
}

} // namespace

QStringList SplitSymbols(const QString& text)
{
    QStringList symbols;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == u'(') {
            // The group ends at the next ")" after the "("; nested "(" characters are taken as
            // text.
            const qsizetype close = text.indexOf(u')', i + 1);
            const qsizetype end = close < 0 ? text.size() : close;
            symbols.append(text.mid(i + 1, end - i - 1));
            // Moves past the ")". For an unclosed group end is the text size, so i becomes size +
            // 1 and ends the loop. For example, in "x(yz" the "(" is at i = 1, close is -1, end is
            // 4, the group is mid(2, 2) = "yz", and i becomes 5.
            i = end + 1;
        } else {
            // A high surrogate takes its following unit along, so characters outside the BMP stay
            // one symbol; a high surrogate in the last position stays alone.
            const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            symbols.append(text.mid(i, length));
            i += length;
        }
    }
    return symbols;
}

QString DefaultSymbolText()
{
    return Win1252::decode(DefaultSymbolBytes());
}

TSymbolSettings ReadSymbolSettings(const QString& settingsFolder)
{
    TSymbolSettings settings;
    // Out-of-range cell sizes are pulled into 20..50, so a stored 99 reads as 50 and 10 as 20.
    settings.cellSize = qBound(20, ReadUserModeInteger(QStringLiteral("TSymbolDlg.Grid.XY"), 30, settingsFolder, true), 50);
    settings.text = ReadUserModeString(QStringLiteral("TSymbolDlg.ASCII.Chars"), DefaultSymbolText(), settingsFolder, true);
    // The default only replaces a missing key. A key stored empty comes back empty, so it is
    // replaced here and the default is written over it.
    if (settings.text.isEmpty()) {
        settings.text = DefaultSymbolText();
        WriteUserModeString(QStringLiteral("TSymbolDlg.ASCII.Chars"), settings.text, settingsFolder);
    }
    settings.symbols = SplitSymbols(settings.text);
    // Columns use the encoded byte length, not the symbol count, so a group counts one column slot
    // for each of its characters: 6 bytes for "ab(cd)" give 3 columns for 3 symbols.
    const qsizetype bytes = Win1252::encode(settings.text).size();
    settings.columns = qMax(1, int(std::ceil(std::sqrt(double(bytes)))));
    // Ceiling division gives, for example, (62 + 8) / 9 = 7 rows. qMax keeps at least one row even
    // with no symbols.
    settings.rows = qMax(1, int((settings.symbols.size() + settings.columns - 1) / settings.columns));
    return settings;
}

} // namespace qn
