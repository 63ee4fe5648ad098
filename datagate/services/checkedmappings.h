#pragma once

#include "platform/system/folderpin.h"

#include <QHash>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace qn {

// Folder mappings that passed every check, kept with pins of their folder and of the server
// root. One holds while the root's name and the folder's name still lead to the very folders
// they led to, those still live where they did, and the folder's place lies inside the root's:
// exactly what a fresh mapping's checks would find again. Anything else (a folder gone,
// moved, or replaced by a link to somewhere else; another root) is mapped afresh.
class TCheckedMappings {
public:
    static constexpr int kMaxEntries = 16; // then all are dropped and kept anew

    // The native folder of a protocol path under the given root, when still valid; canonical,
    // when given, then gets the place the folder was just found at.
    std::optional<QString> Find(const QString& protocolPath, const QString& root, QString* canonical = nullptr);
    // Keeps a mapping just checked; folders that do not exist (yet) are not kept.
    void Keep(const QString& protocolPath, const QString& root, const QString& native);

private:
    struct TEntry {
        QString native;
        std::unique_ptr<TFolderPin> folder;
    };
    bool RootStillValid(const QString& root) const;

    std::mutex m_lock;
    QString m_rootName;
    std::unique_ptr<TFolderPin> m_root;
    QHash<QString, std::shared_ptr<TEntry>> m_entries;
};

} // namespace qn
