#include "datagate/services/checkedmappings.h"

#include "foundation/files/pathtranslator.h"

namespace qn {

bool TCheckedMappings::RootStillValid(const QString& root) const
{
    return m_root && root == m_rootName && m_root->StillNamedBy(root);
}

std::optional<QString> TCheckedMappings::Find(const QString& protocolPath, const QString& root, QString* canonical)
{
    std::lock_guard lock(m_lock);
    const auto found = m_entries.constFind(protocolPath);
    if (found == m_entries.cend())
        return std::nullopt;
    const TEntry& entry = **found;
    if (!RootStillValid(root) || !entry.folder->StillNamedBy(entry.native)) {
        m_entries.erase(found);
        return std::nullopt;
    }
    if (canonical)
        *canonical = entry.folder->CanonicalPath();
    return entry.native;
}

// The pins are taken after the checks: the folder's place must lie inside the root's place as
// pinned, which also holds against a change between the checks and the pins.
void TCheckedMappings::Keep(const QString& protocolPath, const QString& root, const QString& native)
{
    std::lock_guard lock(m_lock);
    if (!RootStillValid(root)) {
        m_entries.clear();
        m_rootName = root;
        m_root = TFolderPin::Take(root);
        if (!m_root)
            return;
    }
    auto entry = std::make_shared<TEntry>(TEntry {native, TFolderPin::Take(native)});
    if (!entry->folder || !TPathTranslator::IsInside(entry->folder->CanonicalPath(), m_root->CanonicalPath()))
        return;
    if (m_entries.size() >= kMaxEntries)
        m_entries.clear();
    m_entries.insert(protocolPath, std::move(entry));
}

} // namespace qn
