/*
 * Builds the comma-joined names of the rights that are set. The fixed table order decides the
 * output, not the order the flags were combined in, and no rights join to an empty string.
 */
#include "dataclient/permissions.h"

#include <QStringList>

namespace qn {

QString PermissionsToText(TPermissions rights)
{
    static const std::pair<TPermission, const char16_t*> kNames[] = {
        { CANCREATE, u"CANCREATE" }, { CANUPDATE, u"CANUPDATE" }, { CANRESTRUCT, u"CANRESTRUCT" } };
    QStringList names;
    for (const auto& [right, name] : kNames) {
        if (rights.testFlag(right))
            names.append(QString::fromUtf16(name));
    }
    return names.join(u',');
}

} // namespace qn
