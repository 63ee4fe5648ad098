#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace qn {

// The UTF-8 of tagged value streams: each UTF-16 code unit on its own in the 1- to 3-byte
// form, so a surrogate becomes its own 3-byte sequence. This is what older readers of the
// format understand; the decoder also accepts the standard 4-byte form.

// Number of bytes the text takes; equals text.size() exactly when the text is plain ASCII.
qsizetype Utf8FormLength(QStringView text);
// Writes Utf8FormLength(text) bytes at out and returns the end.
char* EncodeUtf8Form(QStringView text, char* out);
// False on a malformed or truncated sequence (out is then undefined).
bool DecodeUtf8Form(const char* bytes, qsizetype size, QString& out);
// True when no byte is above 0x7F.
bool IsAscii(QByteArrayView bytes);
// True when standard UTF-8 bytes already are this form of their text: well formed, no
// character beyond U+FFFF, no surrogate, no leading byte order mark.
bool IsUtf8Form(QByteArrayView bytes);

} // namespace qn
