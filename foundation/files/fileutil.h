#pragma once

#include <QString>
#include <QStringList>

namespace qn {

// The files (not folders) that the mask finds, as prefix + file name, upper-cased when
// asked, in name order. The mask is a native folder with a name pattern ("/x/*.txt");
// "*.*" matches every name, as on the original system, and case is ignored. Errors end the
// search silently.
QStringList FindFiles(const QString& mask, bool upperCase = false, const QString& prefix = {});

// True for an existing file that is not a folder (a file another program holds counts).
bool FileExistsTolerant(const QString& file);

// The size, -1 for a missing file or a folder.
qint64 GetFileSize64(const QString& file);

// The name without its extension (the last "." in the last path part and what follows).
QString RemoveFileExt(const QString& file);

} // namespace qn
