#pragma once

#include "dataclient/permissions.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <mutex>

namespace qn {

// Which tables a program may have the create-table service check, and which (table,
// mandant) pairs it has checked already in this process. Tables are kept upper-case,
// mandants upper-case with a trailing "\".
class TCheckTable {
public:
    static TCheckTable& Instance();

    void AddPermission(const QString& table, TPermissions rights);
    // Rights to check the table with; empty (and message set) when there is no permission or
    // the pair was checked already. remove takes the pair out of the checked list so that the
    // next check runs again.
    TPermissions Check(const QString& mandant, const QString& table, bool remove, QString& message);

private:
    std::mutex m_lock;
    QHash<QString, TPermissions> m_permissions;
    QSet<QString> m_checked;
};

// A mandant as the queries keep it: empty stays empty, a text ending in ":" or "\" stays, a
// single letter is that drive's root, anything else gets "\" appended.
QString MandantPath(const QString& mandant);

} // namespace qn
