/*
 * Sets up a paged query over the message table with its field definitions, table and mandant
 * names, page size, paging by the date index and a MSGTYPE=2 view filter.
 */
#include "phonedesk/journal/journalquery.h"

#include "dataclient/pagemwquery.h"

namespace qn {

QString JournalMandant() { return QStringLiteral("ALL:\\email\\inbox\\"); }
QString JournalTableName() { return QStringLiteral("msgsys_g001"); }
QString JournalIndexName() { return QStringLiteral("date"); }

const QList<TMWQueryDef>& JournalQueryDefs()
{
    // The list is built once and lives for the whole program, so the returned reference stays
    // valid. MSGFROM is sized 100 here and ANAME 200.
    static const QList<TMWQueryDef> defs = {
        { QStringLiteral("MSGFROM"), ftString, 100, 1 },
        { QStringLiteral("MSGTYPE"), ftInteger, 0, 1 },
        { QStringLiteral("ANAME"), ftString, 200, 1 },
        { QStringLiteral("DATE"), ftDateTime, 0, 1 },
        { QStringLiteral("ID"), ftAutoInc, 0, 1 },
        { QStringLiteral("ADRESSID"), ftString, 50, 1 },
        { QStringLiteral("MSGACCOUNT"), ftString, 50, 1 },
    };
    return defs;
}

void ConfigureJournalQuery(TPageMWQuery& query)
{
    query.SetDefinitions(JournalQueryDefs(), {}, JournalTableName(), JournalMandant());
    // Rows are fetched 500 at a time.
    query.SetPageSize(kJournalPageSize);
    query.PageTableView = true;
    query.PageTableViewIndexName = JournalIndexName();
    // This is the same calls-only condition that both journal filter strings start with.
    query.SetTableViewFilter(QStringLiteral("MSGTYPE=2"));
}

} // namespace qn
