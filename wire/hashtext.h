#pragma once

#include <QByteArray>
#include <QString>

namespace qn {

// ELF (PJW) hash over the bytes of a text; results lie in 0..0x0FFFFFFF. Client numbers,
// request ids and lookup numbers are made with it.
qint32 HashText(const QByteArray& bytes);
// Of a text's ANSI (Windows-1252) bytes.
qint32 HashText(const QString& text);
// Hash of the 36-character upper-case text of a fresh GUID, without braces.
qint32 HashOfNewGuid();

} // namespace qn
