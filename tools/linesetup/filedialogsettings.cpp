/*
 * Keeps what the open and save dialogs remember in the user-mode settings store, under keys built
 * by FileDialogKey, and turns a description|pattern filter text into Qt name filters. Reads check
 * what was stored, so a bad value falls back: each size side is limited to 0..1000, and the filter
 * index must name one of the filter's pairs. A start folder needs a folder key from the caller;
 * without one nothing is stored and the default is returned.
 */
#include "tools/linesetup/filedialogsettings.h"

#include "foundation/ini/usermode.h"


#include <algorithm>

namespace qn {

namespace {

// Upper bound for each stored side when read; a stored width of 5000 comes back as 1000.
constexpr int kMaxStoredSide = 1000;

QStringList FilterParts(const QString& filter)
{
    // An empty filter gives no parts rather than one empty part, so it counts as zero pairs, not
    // one.
    return filter.isEmpty() ? QStringList() : filter.split(u'|');
}

} // namespace

QString FileDialogKey(const QString& name, const QString& suffix)
{
    return QStringLiteral("OSOpenSaveFile.") + (name.isEmpty() ? QStringLiteral("Default") : name) + suffix;
}

QSize ReadFileDialogSize(const QString& name)
{
    const int width = ReadUserModeInteger(FileDialogKey(name, QStringLiteral(".SWidth")), 0);
    const int height = ReadUserModeInteger(FileDialogKey(name, QStringLiteral(".SHeigth")), 0);
    // Negative stored values come back as 0; 0 leaves the dialog at its own size.
    return {std::clamp(width, 0, kMaxStoredSide), std::clamp(height, 0, kMaxStoredSide)};
}

void StoreFileDialogSize(const QString& name, QSize size)
{
    WriteUserModeInteger(FileDialogKey(name, QStringLiteral(".SWidth")), size.width());
    WriteUserModeInteger(FileDialogKey(name, QStringLiteral(".SHeigth")), size.height());
}

int FilterPairCount(const QString& filter)
{
    // Rounds up: four parts count as two pairs, and three parts also count as two.
    return static_cast<int>((FilterParts(filter).size() + 1) / 2);
}

int ReadFilterIndex(const QString& name, const QString& filter)
{
    // Without a name nothing is read, so an unnamed dialog starts at the first filter.
    if (name.isEmpty())
        return 1;
    const int index = ReadUserModeInteger(FileDialogKey(name, QStringLiteral(".FI")), 1);
    // The index counts from 1: a stored 5 with a one-pair filter gives 1, and a stored 2 with two
    // pairs stays 2.
    return index >= 1 && index <= FilterPairCount(filter) ? index : 1;
}

void StoreFilterIndex(const QString& name, int index)
{
    WriteUserModeInteger(FileDialogKey(name, QStringLiteral(".FI")), index);
}

QString ReadStartFolder(const QString& folderKey, const QString& defaultFolder)
{
    if (folderKey.isEmpty())
        return defaultFolder;
    return ReadUserModeString(QStringLiteral("OSOpenSaveFile.") + folderKey, defaultFolder);
}

void StoreStartFolder(const QString& folderKey, const QString& folder)
{
    if (!folderKey.isEmpty())
        WriteUserModeString(QStringLiteral("OSOpenSaveFile.") + folderKey, folder);
}

QStringList NameFiltersOf(const QString& filter)
{
    const QStringList parts = FilterParts(filter);
    QStringList filters;
    // Walks the parts two at a time; a trailing description without patterns makes no filter.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        // Semicolons become the blanks Qt separates patterns with, and simplified squeezes doubled
        // blanks: "*.png;*.JPG" gives "*.png *.JPG".
        patterns.replace(u';', u' ');
        filters.append(parts.at(i) + QStringLiteral(" (") + patterns.simplified() + u')');
    }
    return filters;
}

} // namespace qn
