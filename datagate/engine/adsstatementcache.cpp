/*
 * Lends prepared statements by SQL text. A TKeptStatement takes one in its constructor and gives
 * it back in its destructor. Give resets it, clears its bindings and stacks it under its text for
 * the next Take.
 */
#include "datagate/engine/adsstatementcache.h"

#include "datagate/engine/adsdatabaseerror.h"

using namespace Qt::StringLiterals;

namespace qn {

TKeptStatement::TKeptStatement(TAdsStatementCache& cache, const QString& sql)
    : m_cache(cache), m_sql(sql), m_statement(cache.Take(sql))
{
}

TKeptStatement::~TKeptStatement()
{
    m_cache.Give(m_sql, std::move(m_statement));
}

void TAdsStatementCache::Attach(sqlite3* db)
{
    // Idle statements of the previous handle are dropped before the new one is stored.
    Release();
    m_db = db;
}

void TAdsStatementCache::Release()
{
    m_idle.clear();
    m_db = nullptr;
}

TAdsStatement TAdsStatementCache::Take(const QString& sql)
{
    if (!m_db)
        throw EADSDatabaseError(u"Keine Verbindung zur Datenbank"_s);
    if (const auto found = m_idle.find(sql); found != m_idle.end() && !found->second.empty()) {
        TAdsStatement statement = std::move(found->second.back());
        found->second.pop_back();
        return statement;
    }
    return TAdsStatement(m_db, sql);
}

void TAdsStatementCache::Give(const QString& sql, TAdsStatement statement)
{
    // A statement of a connection closed meanwhile is finalized, not kept.
    if (!statement.IsValid() || statement.Database() != m_db)
        return;
    // Resetting ends an unfinished read, so an idle statement keeps no read open.
    statement.Reset();
    statement.ClearBindings();
    auto kept = m_idle.find(sql);
    if (kept == m_idle.end()) {
        // Only a new text can grow the map, so this clear keeps it at kMaxTexts texts or fewer.
        if (m_idle.size() >= size_t(kMaxTexts))
            m_idle.clear(); // clients shape filters freely: past the cap the cache starts afresh
        kept = m_idle.try_emplace(sql).first;
    }
    kept->second.push_back(std::move(statement));
}

} // namespace qn
