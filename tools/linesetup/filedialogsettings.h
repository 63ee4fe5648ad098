#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

namespace qn {

// What the open and save dialogs remember in the settings store, per dialog name ("Default"
// when empty): the window size ("OSOpenSaveFile.<name>.SWidth" and ".SHeigth", each read
// limited to 0..1000, 0 keeping the dialog's own size), the filter index (".FI", from 1) and,
// under a folder key of the caller's, the folder of the last chosen file.
QString FileDialogKey(const QString& name, const QString& suffix);

QSize ReadFileDialogSize(const QString& name);
void StoreFileDialogSize(const QString& name, QSize size);

// The number of description|pattern pairs of a filter text.
int FilterPairCount(const QString& filter);
// 1 without a name, and when the stored index is not one of the filter's pairs.
int ReadFilterIndex(const QString& name, const QString& filter);
void StoreFilterIndex(const QString& name, int index);

// The stored folder of the key, the default folder without a key or a stored value.
QString ReadStartFolder(const QString& folderKey, const QString& defaultFolder);
void StoreStartFolder(const QString& folderKey, const QString& folder);

// "WAV Dateien|*.WAV" as the dialog's name filters ("WAV Dateien (*.WAV)").
QStringList NameFiltersOf(const QString& filter);

} // namespace qn
