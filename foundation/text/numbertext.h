#pragma once

#include <QString>

#include <cstdint>

namespace qn {

// Integer and number texts as the class library reads and writes them, in the German
// setting. The raising forms throw EConvertError; the Def forms return the default.

QString IntToStr(qint64 value);

// Optional leading blanks, an optional sign, then decimal digits or "$", "x" or "0x" and
// hexadecimal digits; nothing may follow (not even a blank). Values outside 32 bits (64 for
// the Int64 forms) fail instead of wrapping around.
bool TryStrToInt(const QString& text, int& value);
int StrToInt(const QString& text);
int StrToIntDef(const QString& text, int defaultValue);
bool TryStrToInt64(const QString& text, qint64& value);
qint64 StrToInt64Def(const QString& text, qint64 defaultValue);

// Optional blanks, sign, digits with "," as decimal separator, exponent "E+12"; no
// thousands separators.
bool TryStrToFloat(const QString& text, double& value);
double StrToFloat(const QString& text);
double StrToFloatDef(const QString& text, double defaultValue);

// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
qint64 Round(double value);
// Drops the fraction (toward zero).
qint64 Trunc(double value);

} // namespace qn
