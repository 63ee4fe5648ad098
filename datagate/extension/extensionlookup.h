#pragma once

#include <QString>

namespace qn {

// The program that a client's "AppName" stands for: its file name (the value may be a Windows
// path) in the program folder, else in the folder's "Extension" subfolder; a trailing ".exe"
// may be left off on disk. Only an executable file counts. Empty when neither folder holds
// it: no other path a client names is ever started.
QString LookupExtension(const QString& appName, const QString& programFolder);

} // namespace qn
