#pragma once

#include "dataclient/mwquerydef.h"

#include <QList>
#include <QString>

namespace qn {

class TPageMWQuery;

// The call journal reads the office's message table page by page in date order.
inline constexpr int kJournalPageSize = 500;
QString JournalMandant();
QString JournalTableName();
QString JournalIndexName();
const QList<TMWQueryDef>& JournalQueryDefs();

// Mandant, fields, table, page size, whole-table paging by date and the calls-only view
// filter; the query is not opened.
void ConfigureJournalQuery(TPageMWQuery& query);

} // namespace qn
