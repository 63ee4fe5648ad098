#pragma once

#include "dataclient/mwquerydef.h"

#include <QList>
#include <QString>

namespace qn {

// The office's message table: one row per call note or message, written by linehub and read
// by phonedesk and callpopup. The definitions are in the table's field order; index kinds as
// the create-table service knows them.
QString MessageTableName();
const QList<TMWQueryDef>& MessageTableDefs();

} // namespace qn
