#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace qn {

// The one ANSI codec of the suite: Windows-1252 as Windows maps it. All 256 bytes decode
// (the five bytes Windows leaves undefined, 0x81 0x8D 0x8F 0x90 0x9D, become U+0081 etc.),
// so decode followed by encode gives back every byte. Characters outside the code page
// encode as "?" (one "?" per character, also for a surrogate pair).
namespace Win1252 {

QString decode(QByteArrayView bytes);
QByteArray encode(QStringView text);

// One byte to its character, and back; -1 when the character has no byte.
char16_t toUnicode(unsigned char byte);
int fromUnicode(char16_t ch);

// True when every character of the text has a byte in the code page.
bool canEncode(QStringView text);

} // namespace Win1252

} // namespace qn
