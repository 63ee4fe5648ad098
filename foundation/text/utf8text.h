#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace qn {

// UTF-8 texts from mail headers, form streams and outside peers.
//
// Decoding is strict: overlong forms, surrogates, code points above U+10FFFF, stray or
// missing continuation bytes and a sequence cut by the end are invalid. Four-byte forms give
// a surrogate pair.

// How a surrogate encoded on its own in three bytes is taken.
enum class TSurrogateUnits {
    Refused,  // invalid, as the rules above say
    Accepted, // that UTF-16 unit: the form of tagged value streams, which write every unit alone
};

// Decodes the bytes into out; false for invalid input (out is then undefined). The one UTF-8
// decoder of the suite.
bool DecodeUtf8(QByteArrayView bytes, QString& out, TSurrogateUnits surrogates = TSurrogateUnits::Refused);

// Decodes into a buffer of UTF-16 units. Returns the units written plus 1 for the
// terminating zero, or -1 for invalid input; when the buffer fills, decoding stops and its
// last place takes the zero. Without a buffer (target null) only counts.
int Utf8ToWideBuffer(char16_t* target, int targetSize, QByteArrayView bytes);

// True when the bytes are valid UTF-8 by the rules above.
bool IsValidUtf8(QByteArrayView bytes);

// The decoded text. Invalid UTF-8 does not empty the text: the bytes are then read as
// Windows-1252 instead, so one stray byte in a name costs at most that character.
QString Utf8DecodeText(QByteArrayView bytes);

// The decoded text as it survives the ANSI code page: characters Windows-1252 cannot hold
// become "?".
QString Utf8ToAnsiText(QByteArrayView bytes);

// Mends UTF-8 that was read as ANSI ("Ã¤" -> "ä"): at each position the character and the
// next one, taken as Windows-1252 bytes, are decoded as UTF-8; when that gives exactly one
// character it replaces both, otherwise the character stays.
QString RepairUtf8Pairs(const QString& text);

} // namespace qn
