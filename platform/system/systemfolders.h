#pragma once

#include <QString>

namespace qn {

// The folders that stand in for the Windows shell folders. Each can be moved by an
// environment variable so that tests run in a temporary folder:
//   QN_COMMON_DOCUMENTS  common documents (default $XDG_DATA_HOME, else ~/.local/share)
//   QN_TEMP              temp path (default $XDG_RUNTIME_DIR/qn-temp, else /tmp/qn-<uid>/temp)
//   QN_RUNTIME_DIR       sockets, lock files, program registry (default $XDG_RUNTIME_DIR/qn,
//                        else /tmp/qn-<uid>)
//   QN_CONFIG_DIR        per-user settings (default $XDG_CONFIG_HOME/qn, else ~/.config/qn)
//   QN_REGISTRY          name=value file holding the read-only registry values
// Returned folders carry no trailing separator.
namespace SystemFolders {

QString commonDocuments();
QString configDir();

// Per-user folders: created with mode 0700 when missing and refused (empty result) when
// owned by another user or reachable by others.
QString tempPath();
QString runtimeDir();
// Why runtimeDir() refuses its folder, as a German text; empty when it is usable.
QString runtimeDirProblem();

// Path of a socket or lock file in the runtime folder; empty when that folder is refused.
// The name must not contain a path separator.
QString runtimePath(const QString& name);
// The same below a runtime folder already looked up, for many names at once.
QString runtimePathIn(const QString& runtimeFolder, const QString& name);

// Read-only registry values: "key=value" lines of the QN_REGISTRY file. Empty when absent.
QString registryValue(const QString& key);

} // namespace SystemFolders

} // namespace qn
