#include "datagate/engine/clientauthorizer.h"

#include <QSet>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

QString Text(const char* value)
{
    return value ? QString::fromUtf8(value) : QString();
}

// The catalog, the full-text tables (with their shadow tables) and the tables SQLite keeps
// for its counters. Its schema table it guards itself (and updates it in nested statements
// of its own, which come here too).
bool IsEngineTable(const QString& name)
{
    return name.startsWith(u"qn_"_s, Qt::CaseInsensitive) || name.contains(u"$fts"_s, Qt::CaseInsensitive)
        || name.compare(u"sqlite_sequence"_s, Qt::CaseInsensitive) == 0
        || name.startsWith(u"sqlite_stat"_s, Qt::CaseInsensitive);
}

// Pragmas that only read; those of the second list take a table or index name.
bool IsReadingPragma(const QString& name, bool withArgument)
{
    static const QSet<QString> plain = {
        u"collation_list"_s, u"compile_options"_s, u"data_version"_s, u"database_list"_s, u"encoding"_s,
        u"freelist_count"_s, u"function_list"_s, u"module_list"_s, u"page_count"_s, u"page_size"_s,
        u"pragma_list"_s, u"schema_version"_s, u"user_version"_s, u"table_list"_s, u"journal_mode"_s,
        u"integrity_check"_s, u"quick_check"_s,
    };
    static const QSet<QString> named = {
        u"table_info"_s, u"table_xinfo"_s, u"index_list"_s, u"index_info"_s, u"index_xinfo"_s,
        u"foreign_key_list"_s, u"foreign_key_check"_s,
    };
    const QString lower = name.toLower();
    return named.contains(lower) || (!withArgument && plain.contains(lower));
}

// SQLite's own functions that may give another value in the next statement; the date and
// time functions among them because of 'now'.
bool IsChangingFunction(const char* name)
{
    static const QSet<QString> changing = {
        u"random"_s, u"randomblob"_s, u"changes"_s, u"total_changes"_s, u"last_insert_rowid"_s,
        u"date"_s, u"time"_s, u"datetime"_s, u"julianday"_s, u"unixepoch"_s, u"strftime"_s, u"timediff"_s,
        u"current_date"_s, u"current_time"_s, u"current_timestamp"_s,
    };
    return changing.contains(Text(name).toLower());
}

QString Refused(const QString& what)
{
    return u"Anweisung nicht erlaubt: "_s + what;
}

} // namespace

void TClientAuthorizer::Install(sqlite3* db)
{
    sqlite3_set_authorizer(db, &TClientAuthorizer::Callback, this);
}

void TClientAuthorizer::SetPhase(TPhase phase)
{
    m_phase = phase;
    if (phase == TPhase::Preparing) {
        m_refusal.clear();
        m_changingFunction = false;
    }
}

int TClientAuthorizer::Callback(void* self, int action, const char* arg1, const char* arg2, const char*,
                                const char* trigger)
{
    auto* authorizer = static_cast<TClientAuthorizer*>(self);
    if (authorizer->m_phase == TPhase::Off)
        return SQLITE_OK;
    if (authorizer->m_phase == TPhase::Preparing && action == SQLITE_FUNCTION && IsChangingFunction(arg2))
        authorizer->m_changingFunction = true;
    const QString refusal = Check(authorizer->m_phase, action, arg1, arg2, trigger);
    if (refusal.isEmpty())
        return SQLITE_OK;
    authorizer->m_refusal = refusal;
    return SQLITE_DENY;
}

QString TClientAuthorizer::Check(TPhase phase, int action, const char* arg1, const char* arg2, const char* trigger)
{
    if (phase == TPhase::Off)
        return {};
    if (action == SQLITE_ATTACH || action == SQLITE_DETACH)
        return Refused(u"eine weitere Datenbankdatei anhängen, abtrennen oder schreiben (ATTACH, DETACH, VACUUM)"_s);
    if (phase == TPhase::Running)
        return {};
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        // The full-text tables are written by their triggers; clients create none.
        if (trigger == nullptr && IsEngineTable(Text(arg1)))
            return Refused(u"Änderung der Engine-Tabelle "_s + Text(arg1));
        return {};
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_VTABLE:
        if (IsEngineTable(Text(arg1)))
            return Refused(u"Änderung der Engine-Tabelle "_s + Text(arg1));
        return {};
    case SQLITE_ALTER_TABLE:
        if (IsEngineTable(Text(arg2)))
            return Refused(u"Änderung der Engine-Tabelle "_s + Text(arg2));
        return {};
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TEMP_INDEX:
        // The engine's own indexes are named table$index and listed in its catalog.
        if (IsEngineTable(Text(arg2)) || (action == SQLITE_DROP_INDEX && Text(arg1).contains(u'$')))
            return Refused(u"Änderung des Index "_s + Text(arg1));
        return {};
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_TEMP_TRIGGER:
        return Refused(u"Trigger anlegen oder löschen"_s);
    case SQLITE_PRAGMA:
        if (!IsReadingPragma(Text(arg1), arg2 != nullptr))
            return Refused(u"PRAGMA "_s + Text(arg1));
        return {};
    default:
        return {};
    }
}

} // namespace qn
