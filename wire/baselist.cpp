/*
 * Parses "BASE.LST" bytes into entry names and loads the file from a folder. ReadBaseList walks
 * the claimed number of entries, checking each size field against what remains and against the
 * entry limit, and stops at the first bad one. LoadBaseList opens the file, refuses one over 64
 * MiB and appends names or their folder forms to the caller's list.
 */
#include "wire/baselist.h"

#include "foundation/files/folders.h"
#include "foundation/text/win1252.h"
#include "wire/littleendian.h"

#include <QFile>

namespace qn {

namespace {
constexpr qsizetype kCountBytes = 4;
constexpr qint64 kBaseListFileMax = 64 * 1024 * 1024; // far beyond any real list
} // namespace

QStringList ReadBaseList(QByteArrayView bytes)
{
    QStringList names;
    if (bytes.size() < kCountBytes)
        return names;
    // A negative count skips the loop and gives an empty list.
    const qint32 count = Int32LE(bytes.data());
    qsizetype position = kCountBytes;
    for (qint32 i = 0; i < count; ++i) {
        if (bytes.size() - position < kCountBytes)
            break;
        const qint32 size = Int32LE(bytes.data() + position);
        position += kCountBytes;
        if (size < 0 || size > kBaseListEntryMax || size > bytes.size() - position)
            break;
        // Entries of 39 bytes or fewer hold no name and are skipped, but their bytes are still
        // stepped over, so the next entry is read.
        if (size > kBaseListNameOffset)
            names.append(Win1252::decode(bytes.sliced(position + kBaseListNameOffset, size - kBaseListNameOffset)));
        position += size;
    }
    return names;
}

QString BaseListFolderName(const QString& name)
{
    // Without "[" indexOf gives -1 and left(-1) keeps the whole name, so "C:\Office\M2" becomes
    // "C:\Office\M2\".
    QString folder = name.left(name.indexOf(u'['));
    // A name starting with "[" gives an empty folder, which stays empty.
    if (!folder.isEmpty() && !folder.endsWith(u'\\') && !folder.endsWith(u'/'))
        folder += u'\\';
    return folder;
}

void LoadBaseList(QStringList& list, bool asFolders, const QString& folder)
{
    const QString base = AddTrailingSeparator(folder.isEmpty() ? GetProgramFolder() : folder);
    QFile file(base + QStringLiteral("BASE.LST"));
    // A missing, unreadable or oversized file returns without touching the list.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kBaseListFileMax)
        return;
    for (const QString& name : ReadBaseList(file.readAll()))
        list.append(asFolders ? BaseListFolderName(name) : name);
}

} // namespace qn
