#pragma once

#include "tests/support/tempenv.h"

#include <QByteArray>
#include <QList>

namespace qn::test {

// One "BASE.LST" entry as the office program writes it: 39 unused bytes, then the name.
// claimedSize < 0 gives the true size.
QByteArray BaseListEntry(const QByteArray& name, qint32 claimedSize = -1);
// The count, then the entries as given.
QByteArray BaseListBytes(qint32 count, const QList<QByteArray>& entries);

// An install folder of the office program holding a "BASE.LST" of these names, named in the
// registry file of the test folders. Returns the folder.
QString InstallOffice(const TempEnv& env, const QList<QByteArray>& names);

} // namespace qn::test
