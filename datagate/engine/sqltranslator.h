#pragma once

#include <QString>
#include <QVariantList>
#include <QVector>

#include <optional>

namespace qn {

class TAdsConnection;

// A full-text match the translation uses: the full-text table and the match expression.
struct TFullTextMatch {
    QString ftsTable;
    QString expression;
};

struct TTranslatedSql {
    QString sql;         // SQLite text; every literal of the input became a bound value
    QVariantList values; // in the order of the "?" marks
    QString dropTable;   // set for "DROP TABLE name": the engine drops it with its catalog
    QVector<TFullTextMatch> fullText; // so that the engine can count the matches first
};

// Turns the SQL and filter dialect the clients send into SQLite: "CONTAINS(field or *,
// 'search')" becomes a full-text match, German date literals compared with date fields become
// day numbers, and every quoted text is bound rather than pasted. A text holding a second
// statement, or parameter marks of its own, is refused.
class TSqlTranslator {
public:
    explicit TSqlTranslator(TAdsConnection& connection) : m_connection(connection) {}

    TTranslatedSql TranslateStatement(const QString& sql);
    // A filter condition on one table, for a WHERE clause.
    TTranslatedSql TranslateFilter(const QString& table, const QString& filter);
    // The field of a filter "field = literal" (brackets around it allowed), else none.
    static std::optional<QString> EqualityField(const QString& filter);

private:
    TAdsConnection& m_connection;
};

} // namespace qn
