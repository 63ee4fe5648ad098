#pragma once

#include <QFlags>
#include <QString>

namespace qn {

// Rights of the create-table service on one table.
enum TPermission { CANCREATE = 0x1, CANUPDATE = 0x2, CANRESTRUCT = 0x4 };
Q_DECLARE_FLAGS(TPermissions, TPermission)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPermissions)

// The rights present, in the order above, joined by "," ("" for none).
QString PermissionsToText(TPermissions rights);

} // namespace qn
