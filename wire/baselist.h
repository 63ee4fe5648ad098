#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace qn {

// "BASE.LST", the mandant list of the office database program: a 32-bit count, then each
// entry as a 32-bit size and that many bytes, all little-endian. An entry's name is its
// bytes from offset 39 on (ANSI); entries hold at most 501 bytes.
constexpr qsizetype kBaseListEntryMax = 501;
constexpr qsizetype kBaseListNameOffset = 39;

// The names of the entries. Reading stops at the first damage (a size beyond what remains,
// a negative size or one over the entry limit) and keeps the entries before it.
QStringList ReadBaseList(QByteArrayView bytes);

// The text before the first "[", ending with "\" (kept when it already ends with a separator).
QString BaseListFolderName(const QString& name);

// Adds the entries of folder's "BASE.LST" to list, as folders when asked. Without a folder
// the program's folder is read. A missing file adds nothing.
void LoadBaseList(QStringList& list, bool asFolders, const QString& folder = {});

} // namespace qn
