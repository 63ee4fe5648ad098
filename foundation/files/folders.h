#pragma once

#include <QString>

namespace qn {

// The folders the suite works in. Native folders are returned with a trailing "/"; the
// Windows form ("\" separators, "X:\") lives on only in protocol values, which
// TPathTranslator turns into native paths.

// The profile of the client data root: "default"; no program changes it.
QString ProfileName();

// The folder of the running program file.
QString GetProgramFolder();

// Protocol form: an empty text stays empty; a text ending in ":" or "\" is unchanged; a
// single letter A to Z gets ":\"; anything else gets "\".
QString AddTrailingBackslash(const QString& path);
// Native form: an empty text stays empty, one ending in "/" is unchanged, else "/" is added.
QString AddTrailingSeparator(const QString& path);
// Drops one trailing "/" or "\" (the root "/" stays).
QString ExcludeTrailingSeparator(const QString& path);

bool DirectoryExistsEx(const QString& path);

// Common documents + "QN-ClientRoot/" + profile + "/", created when missing.
QString GetClientRoot();
// The per-user temp path (mode 0700) with a trailing "/"; empty when it is refused.
QString GetTempPathText();
// Temp path + "QNTempDir/" + name + "/" (without a name: temp path + "QNTempDir/"), created
// when missing. Empty for a name holding a separator or "..", or when the temp path is refused.
QString GetTempFolder(const QString& name = {});

// Creates the folder and its missing parents. An empty path raises EInOutError
// "Verzeichnis kann nicht erstellt werden" (code 3); otherwise the result tells.
bool ForceFolder(const QString& path);
// The same walk; an empty path raises Exception "Das Verzeichnis kann nicht erstellt werden".
bool ForceFolderTree(const QString& path);

} // namespace qn
