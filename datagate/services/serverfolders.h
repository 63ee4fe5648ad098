#pragma once

#include "datagate/services/checkedmappings.h"
#include "foundation/base/exception.h"

#include <QString>

#include <memory>

namespace qn {

// A path of a request that names no folder under the server root, or leaves it.
class EServerPath : public Exception {
public:
    using Exception::Exception;
};

// datagate's folder layout: the server root (common documents + "QN-ServerRoot/" + the
// instance name) with "All/" and "Mandant/" below it, and the mapping of the protocol paths
// that requests name ("ALL:...", "MDT:...", absolute paths) to native folders. Every mapped
// path passes one path translator, so no request reaches a file outside the server root.
class TServerFolders {
public:
    // Reads "InstallInstanz" and "DataRoot" from "UserInstanzRoot.srv" in the given folder
    // (default: the program folder). Characters that could form a path are dropped.
    void LoadInstanceSettings(const QString& folder = {});
    QString InstanceName() const { return m_instance; }
    QString DataRoot() const { return m_dataRoot; }

    // Native folders with a trailing "/", created when asked for.
    QString ServerRoot() const;
    QString AllUsersRoot() const;
    QString MandantRoot() const;

    // The native folder (trailing "/") of a protocol path. "ALL:" and "MDT:" (any case, one
    // backslash after them dropped) stand for the all-users and mandant roots; a Windows drive
    // path is mapped to its native folder first. An absolute path must lie inside the server
    // root, or be one of the mandant roots that the office program's "BASE.LST" names. Raises
    // EServerPath: "Drive missing in " + path for a path without a drive (also an empty one),
    // the reason for a drive path that cannot be mapped, a refusal for any other path.
    // An "ALL:" or "MDT:" folder that passed is looked at again on each call only as far as
    // needed to know that every check would pass again. canonical, when given, gets the place
    // such a folder was just found at, else an empty text.
    QString MapServerPath(const QString& path, bool createFolders, QString* canonical = nullptr) const;
    // A file below a mapped folder: refused (EServerPath) when the name leaves the folder.
    // canonicalFolder: the folder's canonical form as the caller just took it (empty: taken here).
    static QString FileBelow(const QString& nativeFolder, const QString& protocolName,
                             const QString& canonicalFolder = {});

private:
    QString ServerRootPath() const;
    QString CheckedServerPath(const QString& path, bool createFolders) const;

    QString m_instance = QStringLiteral("default");
    QString m_dataRoot;
    std::shared_ptr<TCheckedMappings> m_checked = std::make_shared<TCheckedMappings>();
};

} // namespace qn
