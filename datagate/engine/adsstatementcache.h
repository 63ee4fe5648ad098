#pragma once

#include "datagate/engine/adsstatement.h"

#include <QString>

#include <unordered_map>
#include <vector>

struct sqlite3;

namespace qn {

class TAdsStatementCache;

// A statement lent by the cache for one scope; it goes back, reset, when the scope ends.
class TKeptStatement {
public:
    TKeptStatement(TAdsStatementCache& cache, const QString& sql);
    ~TKeptStatement();
    TKeptStatement(const TKeptStatement&) = delete;
    TKeptStatement& operator=(const TKeptStatement&) = delete;

    TAdsStatement& operator*() { return m_statement; }
    TAdsStatement* operator->() { return &m_statement; }

private:
    TAdsStatementCache& m_cache;
    QString m_sql;
    TAdsStatement m_statement;
};

// The engine's own statements of one connection, kept prepared for the next use of the same
// text: a page request runs the same few statements every time. Only texts with marks for
// their values belong here, never a client's statement. A text used twice at once gets a
// second statement. Not thread-safe, as the connection it belongs to.
class TAdsStatementCache {
public:
    static constexpr int kMaxTexts = 64;

    void Attach(sqlite3* db); // as the connection opens
    void Release();           // before it closes: every kept statement is finalized

private:
    friend class TKeptStatement;
    TAdsStatement Take(const QString& sql);
    void Give(const QString& sql, TAdsStatement statement);

    sqlite3* m_db = nullptr;
    std::unordered_map<QString, std::vector<TAdsStatement>> m_idle;
};

} // namespace qn
