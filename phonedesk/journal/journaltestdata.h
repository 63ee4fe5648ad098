#pragma once

// The journal's fields for the stand-in SQL service of the journal tests.

#include "phonedesk/journal/journalquery.h"

namespace qn::test {

inline QList<TFieldDef> JournalFields()
{
    QList<TFieldDef> fields;
    for (const TMWQueryDef& def : JournalQueryDefs())
        fields.append({def.name, def.type, quint16(def.size)});
    return fields;
}

} // namespace qn::test
