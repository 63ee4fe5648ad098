#pragma once

#include <QString>
#include <QStringList>

namespace qn {

// The symbols of the picker's text: each character is one symbol, except that the text
// between "(" and the next ")" is one symbol of several characters (an unclosed "(" takes the
// rest of the text). Empty groups "()" give empty symbols.
QStringList SplitSymbols(const QString& text);

// The picker's default: 68 Windows-1252 bytes of quotes, dashes, currency and fraction
// signs, "(m²)" and "(m³)".
QString DefaultSymbolText();

// What the picker shows, from the settings "TSymbolDlg.Grid.XY" (the cell size, clamped to
// 20..50) and "TSymbolDlg.ASCII.Chars" (an empty text counts as the default); both are
// written back when read.
struct TSymbolSettings {
    int cellSize = 30;
    QString text;
    QStringList symbols;
    int columns = 1;  // the square root of the text's length in bytes, rounded up
    int rows = 1;
};
TSymbolSettings ReadSymbolSettings(const QString& settingsFolder = {});

} // namespace qn
