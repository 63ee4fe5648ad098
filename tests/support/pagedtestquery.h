#pragma once

// A paged query over the stand-in SQL service, as the paged-query tests set it up.

#include "dataclient/pagemwquery.h"
#include "tests/support/fakesqlservice.h"

namespace qn::test {

// Defines the fields and opens the query on "msgsys_g001" with the given page size.
inline void OpenPagedTestQuery(TPageMWQuery& query, const QList<TFieldDef>& fields, int pageSize)
{
    for (const TFieldDef& def : fields)
        query.AddField(def.name, def.type, 0, def.size);
    query.SetMandant(QStringLiteral("ALL:Daten"));
    query.SetTableName(QStringLiteral("msgsys_g001"));
    query.SetPageSize(pageSize);
    query.Open();
    query.SetSQL(QStringLiteral("SELECT * FROM msgsys_g001"));
}

// The page numbers the service was asked for, in order.
inline QStringList PagesAsked(const TFakeSqlService& service)
{
    QStringList pages;
    for (const auto& call : service.Calls()) {
        if (call.values.IndexOfName(QStringLiteral("PageNumber")) >= 0)
            pages.append(call.values.Values(QStringLiteral("PageNumber")));
    }
    return pages;
}

} // namespace qn::test
