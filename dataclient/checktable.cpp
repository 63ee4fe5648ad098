/*
 * Normalizes table and mandant names and answers whether one process may run the create-table
 * check for a table under a mandant. One shared instance guarded by a mutex holds the registered
 * rights per table and the set of (table, mandant) pairs already checked. AddPermission must come
 * first for a table, or every Check of it is refused.
 */
#include "dataclient/checktable.h"

#include "foundation/files/folders.h"

namespace qn {

QString MandantPath(const QString& mandant)
{
    return AddTrailingBackslash(mandant);
}

TCheckTable& TCheckTable::Instance()
{
    static TCheckTable instance;
    return instance;
}

// The first registration of a table wins: a later call for the same name in any letter case leaves
// the stored rights as they are.
void TCheckTable::AddPermission(const QString& table, TPermissions rights)
{
    const std::lock_guard guard(m_lock);
    const QString key = table.toUpper();
    if (!m_permissions.contains(key))
        m_permissions.insert(key, rights);
}

// With remove set, the rights come back only when the pair was in the checked set; otherwise the
// result is empty and message stays empty.
TPermissions TCheckTable::Check(const QString& mandant, const QString& table, bool remove, QString& message)
{
    const std::lock_guard guard(m_lock);
    message.clear();
    const QString tableKey = table.toUpper();
    // "C:" stays as it is, "ALL:Daten" becomes "ALL:Daten\", so the pair key for table "anrufer"
    // reads "ANRUFER", a line break, then "ALL:DATEN\".
    QString folder = mandant;
    if (!folder.endsWith(u':') && !folder.endsWith(u'\\'))
        folder += u'\\';
    const QString pair = tableKey + u'\n' + folder.toUpper();
    const auto permission = m_permissions.constFind(tableKey);
    if (permission == m_permissions.cend()) {
        message = u"Kein Recht um " + tableKey + u" zu prüfen";
        return {};
    }
    if (remove)
        return m_checked.remove(pair) ? *permission : TPermissions();
    if (m_checked.contains(pair)) {
        message = QStringLiteral("Struktur wurde bereits geprüft");
        return {};
    }
    m_checked.insert(pair);
    return *permission;
}

} // namespace qn
