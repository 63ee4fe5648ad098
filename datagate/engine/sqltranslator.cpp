/*
 * Turns the engine's SQL dialect into SQLite SQL plus bound values. Tokenize splits the text and
 * refuses parameters, unclosed quotes or comments, and a second statement. TTranslation then
 * rebuilds the text token by token. Every string literal becomes a ?, and a German date literal
 * compared with a date field becomes its day number. CONTAINS(field|*, 'text') becomes rowid
 * subqueries on the table's FTS5 tables with a MATCH expression built by the rules.
 * TranslateStatement finds the main table and its alias and handles a bare DROP TABLE itself;
 * TranslateFilter checks a filter's brackets first, and EqualityField recognizes a plain field =
 * value filter.
 */
#include "datagate/engine/sqltranslator.h"

#include "datagate/engine/adscatalog.h"
#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsdatabaseerror.h"
#include "datagate/engine/adsstatement.h"
#include "foundation/text/dateparse.h"

#include <QMap>
#include <QSet>

#include <cmath>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

// A German date literal of a filter ("13.12.2026" or "13.12.2026 00:00:00") as a day number.
struct TDateLiteral {
    double days = 0;
    bool hasTime = false;
};

std::optional<TDateLiteral> ParseGermanDateLiteral(const QString& text)
{
    TDateTime days = 0;
    // The '.' test keeps plain numbers from being read as dates; TryStrToDateTime does the
    // parsing.
    if (!text.contains(u'.') || !TryStrToDateTime(text, days))
        return std::nullopt;
    // A ':' anywhere in the literal counts as a time part.
    return TDateLiteral{days, text.contains(u':')};
}

struct TToken {
    enum Kind { Space, Comment, Word, Identifier, String, Number, Symbol, Semicolon } kind;
    QString text; // identifiers and strings without their quotes
    QString raw;  // as written
};

bool IsWordStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool IsWordPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Reads a quoted run ending at `quote`, where a doubled quote stands for one.
QString ReadQuoted(const QString& sql, qsizetype& i, QChar quote, const QString& what)
{
    QString text;
    // The opening quote is skipped; on return i stands just past the closing one.
    ++i;
    while (true) {
        // Running out before the closing quote is an error naming what was left open.
        if (i >= sql.size())
            throw EADSDatabaseError(what + u" nicht abgeschlossen"_s);
        if (sql.at(i) == quote) {
            // A doubled quote is one quote of the text: 'O''Brien' gives O'Brien.
            if (i + 1 < sql.size() && sql.at(i + 1) == quote) {
                text += quote;
                i += 2;
                continue;
            }
            ++i;
            return text;
        }
        text += sql.at(i++);
    }
}

QVector<TToken> Tokenize(const QString& sql)
{
    QVector<TToken> tokens;
    qsizetype i = 0;
    while (i < sql.size()) {
        const qsizetype start = i;
        const QChar c = sql.at(i);
        TToken token{TToken::Symbol, {}, {}};
        // Each branch moves i past exactly one token, so raw is the text consumed and blanks can
        // be copied back unchanged.
        if (c.isSpace()) {
            while (i < sql.size() && sql.at(i).isSpace())
                ++i;
            token.kind = TToken::Space;
        } else if (sql.mid(i, 2) == u"--"_s) {
            while (i < sql.size() && sql.at(i) != u'\n')
                ++i;
            token.kind = TToken::Comment;
        } else if (sql.mid(i, 2) == u"/*"_s) {
            const qsizetype end = sql.indexOf(u"*/"_s, i + 2);
            if (end < 0)
                throw EADSDatabaseError(u"Kommentar nicht abgeschlossen"_s);
            i = end + 2;
            token.kind = TToken::Comment;
        } else if (c == u'\'') {
            token.kind = TToken::String;
            token.text = ReadQuoted(sql, i, u'\'', u"Zeichenkette"_s);
        } else if (c == u'"') {
            token.kind = TToken::Identifier;
            token.text = ReadQuoted(sql, i, u'"', u"Bezeichner"_s);
        } else if (c == u'[') {
            // A bracketed identifier is everything up to the first ']', with no escaping.
            const qsizetype end = sql.indexOf(u']', i + 1);
            if (end < 0)
                throw EADSDatabaseError(u"Bezeichner nicht abgeschlossen"_s);
            token.kind = TToken::Identifier;
            token.text = sql.mid(i + 1, end - i - 1);
            i = end + 1;
        } else if (IsWordStart(c)) {
            while (i < sql.size() && IsWordPart(sql.at(i)))
                ++i;
            token.kind = TToken::Word;
        } else if (c.isDigit() || (c == u'.' && i + 1 < sql.size() && sql.at(i + 1).isDigit())) {
            while (i < sql.size() && (sql.at(i).isLetterOrNumber() || sql.at(i) == u'.'))
                ++i;
            token.kind = TToken::Number;
        } else if (c == u';') {
            ++i;
            token.kind = TToken::Semicolon;
        } else if (c == u'?' || c == u':' || c == u'@' || c == u'$') {
            throw EADSDatabaseError(u"Parameter sind in SQL-Texten nicht erlaubt"_s);
        } else {
            // Two-character operators are one token so that '<=' can be found and rewritten; any
            // other character is a one-character Symbol.
            static const QStringList pairs{u"<="_s, u">="_s, u"<>"_s, u"!="_s, u"=="_s, u"||"_s};
            i += pairs.contains(sql.mid(i, 2)) ? 2 : 1;
        }
        token.raw = sql.mid(start, i - start);
        // Strings and identifiers already hold their unquoted text; the other kinds use raw as
        // their text.
        if (token.kind == TToken::Word || token.kind == TToken::Number || token.kind == TToken::Symbol)
            token.text = token.raw;
        tokens.push_back(token);
    }
    // One statement per call: after a ";" only blanks, comments and further ";" may follow.
    bool ended = false;
    QVector<TToken> kept;
    for (const TToken& token : tokens) {
        // Semicolons are dropped: "SELECT 1 ;" passes, while "SELECT 1; DROP" throws on DROP.
        if (token.kind == TToken::Semicolon) {
            ended = true;
            continue;
        }
        if (ended && token.kind != TToken::Space && token.kind != TToken::Comment)
            throw EADSDatabaseError(u"Nur eine SQL-Anweisung je Aufruf erlaubt"_s);
        kept.push_back(token);
    }
    return kept;
}

bool IsKeyword(const TToken& token, const char16_t* word)
{
    // Only Word tokens count, so a quoted identifier "FROM" is never taken for the keyword.
    return token.kind == TToken::Word && token.text.compare(QStringView(word), Qt::CaseInsensitive) == 0;
}

bool IsName(const TToken& token)
{
    return token.kind == TToken::Word || token.kind == TToken::Identifier;
}

// Indexes of the tokens that are neither blanks nor comments.
QVector<int> Significant(const QVector<TToken>& tokens)
{
    QVector<int> result;
    for (int i = 0; i < tokens.size(); ++i) {
        if (tokens.at(i).kind != TToken::Space && tokens.at(i).kind != TToken::Comment)
            result << i;
    }
    return result;
}

// Rebuilds one statement's tokens as SQLite text with bound values, using the main table's field
// types. m_rowIdOwner is the quoted name or alias whose rowid the CONTAINS subqueries are compared
// with.
class TTranslation {
public:
    TTranslation(TAdsConnection& connection, QVector<TToken> tokens, QString table, QString rowIdOwner)
        : m_connection(connection), m_tokens(std::move(tokens)), m_table(std::move(table)),
          m_rowIdOwner(std::move(rowIdOwner))
    {
        // Types are keyed by lower-case field name. An unknown or missing table leaves the map
        // empty, so no literal is then treated as a date.
        if (!m_table.isEmpty() && TAdsCatalog::TableExists(m_connection, m_table)) {
            for (const TAdsFieldDef& field : TAdsCatalog::Fields(m_connection, m_table))
                m_types.insert(field.name.toLower(), field.type);
        }
    }

    TTranslatedSql Run()
    {
        TTranslatedSql result;
        const QVector<int> sig = Significant(m_tokens);
        // Collected before the pass, so a lower bound counts wherever it stands in the text.
        const QSet<QString> lowerBounded = LowerBoundedDateFields(sig);
        for (int s = 0; s < sig.size(); ++s) {
            const int i = sig.at(s);
            // Blanks and comments before this token.
            const int from = s == 0 ? 0 : sig.at(s - 1) + 1;
            for (int k = from; k < i; ++k)
                result.sql += m_tokens.at(k).kind == TToken::Space ? m_tokens.at(k).raw : u" "_s;
            const TToken& token = m_tokens.at(i);
            // CONTAINS is the function only when '(' follows; otherwise it passes as a plain word.
            if (IsKeyword(token, u"CONTAINS") && s + 1 < sig.size() && m_tokens.at(sig.at(s + 1)).text == u"("_s) {
                // Contains returns the index of the closing ')', and the loop's ++s moves past it.
                s = Contains(sig, s, result);
            } else if (token.kind == TToken::String) {
                result.sql += Literal(sig, s, result);
            } else if (token.kind == TToken::Symbol && token.text == u"<="_s && s + 1 < sig.size()
                       && ExclusiveUpperBound(sig, s + 1, lowerBounded)) {
                result.sql += u"<"_s;
            } else if (token.kind == TToken::Identifier) {
                // Identifiers pass through QuoteIdentifier from their unquoted text, so [ANAME]
                // and "ANAME" give the same output.
                result.sql += QuoteIdentifier(token.text);
            } else {
                result.sql += token.raw;
            }
        }
        // Trailing blanks are kept, and trailing comments are dropped.
        for (int k = sig.isEmpty() ? 0 : sig.last() + 1; k < m_tokens.size(); ++k) {
            if (m_tokens.at(k).kind == TToken::Space)
                result.sql += m_tokens.at(k).raw;
        }
        return result;
    }

private:
    // Looks two significant tokens back for a name and a comparison: in "DATE >= <literal>", s-1
    // is ">=" and s-2 is DATE. Returns the field's type and fills op only when that type is
    // date-like.
    std::optional<TAdsFieldType> DateFieldBefore(const QVector<int>& sig, int s, QString* op) const
    {
        // Below 2 there is no room for a field and an operator before the literal.
        if (s < 2)
            return std::nullopt;
        const TToken& opToken = m_tokens.at(sig.at(s - 1));
        static const QStringList comparisons{u"="_s, u"=="_s, u"<"_s, u">"_s, u"<="_s, u">="_s, u"<>"_s, u"!="_s};
        if (opToken.kind != TToken::Symbol || !comparisons.contains(opToken.text))
            return std::nullopt;
        const TToken& field = m_tokens.at(sig.at(s - 2));
        if (!IsName(field))
            return std::nullopt;
        // The lookup uses the lower-case name, as m_types was filled. A qualified t.DATE is
        // matched by its last part only.
        const auto type = m_types.constFind(field.text.toLower());
        if (type == m_types.constEnd() || !IsDateLike(*type))
            return std::nullopt;
        *op = opToken.text;
        return *type;
    }

    QSet<QString> LowerBoundedDateFields(const QVector<int>& sig) const
    {
        QSet<QString> fields;
        for (int s = 0; s < sig.size(); ++s) {
            QString op;
            if (m_tokens.at(sig.at(s)).kind == TToken::String && DateFieldBefore(sig, s, &op)
                && (op == u">="_s || op == u">"_s))
                fields.insert(m_tokens.at(sig.at(s - 2)).text.toLower());
        }
        return fields;
    }

    // A range's upper bound written as "<= next midnight" would count a row stamped exactly
    // at that midnight in two adjacent ranges: such a bound is taken as exclusive.
    bool ExclusiveUpperBound(const QVector<int>& sig, int s, const QSet<QString>& lowerBounded) const
    {
        QString op;
        if (m_tokens.at(sig.at(s)).kind != TToken::String || !DateFieldBefore(sig, s, &op) || op != u"<="_s)
            return false;
        const std::optional<TDateLiteral> date = ParseGermanDateLiteral(m_tokens.at(sig.at(s)).text);
        // The bound is exclusive only when the literal has a time at exactly midnight (a whole day
        // number) and the same field has a lower bound. So DATE >= 'd1' AND DATE <= 'd2 00:00:00'
        // becomes DATE >= ? AND DATE < ?. Any other time, or no time part, stays inclusive.
        return date && date->hasTime && date->days == std::floor(date->days)
            && lowerBounded.contains(m_tokens.at(sig.at(s - 2)).text.toLower());
    }

    QString Literal(const QVector<int>& sig, int s, TTranslatedSql& result)
    {
        const TToken& token = m_tokens.at(sig.at(s));
        QString op;
        // Only a literal compared with a date-like field is tried as a date; a parsed one is bound
        // as its day number.
        if (DateFieldBefore(sig, s, &op)) {
            if (const std::optional<TDateLiteral> date = ParseGermanDateLiteral(token.text)) {
                result.values << date->days;
                return u"?"_s;
            }
        }
        // Every string literal is bound as a value, so the statement text never carries the
        // literal's content.
        result.values << token.text;
        return u"?"_s;
    }

    // CONTAINS ( field | * , 'search' ) from significant token s; returns the last one used.
    int Contains(const QVector<int>& sig, int s, TTranslatedSql& result)
    {
        // Running past the last token means the CONTAINS text ended early.
        auto at = [&](int k) -> const TToken& {
            if (k >= sig.size())
                throw EADSDatabaseError(u"CONTAINS unvollständig"_s);
            return m_tokens.at(sig.at(k));
        };
        // s is CONTAINS and s+1 the '(', so the argument starts at s+2.
        int k = s + 2;
        QString field;
        if (at(k).text == u"*"_s) {
            ++k;
        } else {
            // A qualified name such as J.ANAME is walked to its last part, which becomes the
            // field.
            while (IsName(at(k)) && at(k + 1).text == u"."_s)
                k += 2;
            if (!IsName(at(k)))
                throw EADSDatabaseError(u"CONTAINS erwartet ein Feld oder *"_s);
            field = at(k).text;
            ++k;
        }
        // The search must be one string literal followed directly by ')'; an expression is
        // refused.
        if (at(k).text != u","_s || at(k + 1).kind != TToken::String || at(k + 2).text != u")"_s)
            throw EADSDatabaseError(u"CONTAINS erwartet (Feld, 'Suchtext')"_s);
        result.sql += FullTextCondition(field, at(k + 1).text, result);
        // The index returned is that of the ')'.
        return k + 2;
    }

    QString FullTextCondition(const QString& field, const QString& search, TTranslatedSql& result)
    {
        if (m_table.isEmpty())
            throw EADSDatabaseError(u"CONTAINS ohne Tabelle"_s);
        const QVector<TAdsFtsColumn> columns = TAdsCatalog::FtsColumns(m_connection, m_table);
        // Columns are grouped by FTS table number. QMap keeps the keys ascending, so the OR
        // conditions always come out in the same order.
        QMap<int, QList<TAdsFtsColumn>> groups;
        for (const TAdsFtsColumn& column : columns) {
            // "*" takes every full-text column of the table; a named field takes only its own
            // columns, matched without regard to case.
            if (field.isEmpty() || column.field.compare(field, Qt::CaseInsensitive) == 0)
                groups[column.group] << column;
        }
        if (groups.isEmpty())
            throw EADSDatabaseError(u"Kein Volltextindex für "_s + (field.isEmpty() ? u"*"_s : field)
                                    + u" in "_s + m_table);
        const QString stored = TAdsCatalog::StoredName(m_connection, m_table);
        QStringList conditions;
        for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
            // An empty expression means the search held only terms the index never holds, so that
            // group adds no condition.
            const QString expression = MatchExpression(group.value(), field.isEmpty(), search);
            if (expression.isEmpty())
                continue;
            const QString fts = QuoteIdentifier(TAdsCatalog::FtsTableName(stored, group.key()));
            // The MATCH text is bound like any other value; fullText also records it with its FTS
            // table name.
            result.values << expression;
            result.fullText.push_back({TAdsCatalog::FtsTableName(stored, group.key()), expression});
            // One condition per group, of the form owner.rowid IN (SELECT rowid FROM fts WHERE fts
            // MATCH ?), joined by OR.
            conditions << m_rowIdOwner + u".rowid IN (SELECT rowid FROM "_s + fts + u" WHERE "_s + fts
                    + u" MATCH ?)"_s;
        }
        // A search of nothing but noise words finds nothing.
        return conditions.isEmpty() ? u"(0)"_s : u'(' + conditions.join(u" OR "_s) + u')';
    }

    static QString MatchExpression(const QList<TAdsFtsColumn>& columns, bool allColumns, const QString& search)
    {
        QStringList terms;
        // All columns of a group share one FTS table, so the first column's rules cut the search.
        // Each term goes in double quotes, with inner ones doubled, so FTS5 reads OR or NEAR as
        // plain words. A prefix term w gives "w" *, and the terms are joined by AND.
        for (const TFtsRules::TSearchTerm& term : columns.first().rules.SearchTerms(search)) {
            QString word = term.word;
            word.replace(u'"', u"\"\""_s);
            terms << u'"' + word + u'"' + (term.prefix ? u" *"_s : QString());
        }
        if (terms.isEmpty())
            return {};
        const QString all = terms.join(u" AND "_s);
        if (allColumns)
            return all;
        // A single field narrows the match with FTS5's column filter, for example {c2} : ("x" AND
        // "y").
        return u"{c"_s + QString::number(columns.first().column) + u"} : ("_s + all + u')';
    }

    TAdsConnection& m_connection;
    QVector<TToken> m_tokens;
    QString m_table;
    QString m_rowIdOwner;
    QMap<QString, TAdsFieldType> m_types;
};

// The table a statement works on and the name its rows go by (an alias when given).
void MainTable(const QVector<TToken>& tokens, QString* table, QString* owner)
{
    const QVector<int> sig = Significant(tokens);
    // The keyword needs a token after it.
    for (int s = 0; s + 1 < sig.size(); ++s) {
        const TToken& token = tokens.at(sig.at(s));
        if (!(IsKeyword(token, u"FROM") || IsKeyword(token, u"UPDATE") || IsKeyword(token, u"INTO")))
            continue;
        const TToken& name = tokens.at(sig.at(s + 1));
        if (!IsName(name))
            continue;
        *table = name.text;
        *owner = QuoteIdentifier(name.text);
        // An optional AS may stand between the name and the alias.
        int next = s + 2;
        if (next < sig.size() && IsKeyword(tokens.at(sig.at(next)), u"AS"))
            ++next;
        if (next < sig.size()) {
            const TToken& alias = tokens.at(sig.at(next));
            static const QStringList clauses{u"WHERE"_s, u"ORDER"_s, u"GROUP"_s, u"HAVING"_s, u"LIMIT"_s,
                                             u"JOIN"_s, u"LEFT"_s, u"INNER"_s, u"CROSS"_s, u"NATURAL"_s,
                                             u"ON"_s, u"SET"_s, u"UNION"_s, u"VALUES"_s, u"OUTER"_s};
            // "FROM Journal J WHERE" makes J the owner; in "FROM Journal WHERE" the clause word is
            // no alias, so the owner stays Journal. Only the first FROM, UPDATE or INTO followed
            // by a name is used.
            if (IsName(alias) && !(alias.kind == TToken::Word && clauses.contains(alias.text.toUpper())))
                *owner = QuoteIdentifier(alias.text);
        }
        return;
    }
}

} // namespace

TTranslatedSql TSqlTranslator::TranslateStatement(const QString& sql)
{
    const QVector<TToken> tokens = Tokenize(sql);
    const QVector<int> sig = Significant(tokens);
    // A text of only blanks, comments or semicolons is refused.
    if (sig.isEmpty())
        throw EADSDatabaseError(u"Leere SQL-Anweisung"_s);
    // DROP TABLE [IF EXISTS] name: the engine's own drop keeps its catalog in step.
    if (IsKeyword(tokens.at(sig.at(0)), u"DROP") && sig.size() >= 3 && IsKeyword(tokens.at(sig.at(1)), u"TABLE")) {
        int s = 2;
        const bool ifExists = sig.size() >= 5 && IsKeyword(tokens.at(sig.at(2)), u"IF")
            && IsKeyword(tokens.at(sig.at(3)), u"EXISTS");
        if (ifExists)
            s = 4;
        // Only the bare form is handled here, with one name after TABLE or IF EXISTS and nothing
        // more; any other DROP goes through the normal translation.
        if (s + 1 == sig.size() && IsName(tokens.at(sig.at(s)))) {
            TTranslatedSql result;
            result.dropTable = tokens.at(sig.at(s)).text;
            // With IF EXISTS a missing table is no error here.
            if (!ifExists && !TAdsCatalog::TableExists(m_connection, result.dropTable))
                throw EADSDatabaseError(u"Tabelle nicht gefunden: "_s + result.dropTable);
            return result;
        }
    }
    QString table;
    QString owner;
    // table and owner stay empty when nothing names a table; any CONTAINS then throws, and no
    // literal is treated as a date.
    MainTable(tokens, &table, &owner);
    return TTranslation(m_connection, tokens, table, owner).Run();
}

TTranslatedSql TSqlTranslator::TranslateFilter(const QString& table, const QString& filter)
{
    const QVector<TToken> tokens = Tokenize(filter);
    // The filter stays one condition: its brackets must close within it.
    int depth = 0;
    for (const TToken& token : tokens) {
        if (token.kind == TToken::Symbol && token.text == u"("_s)
            ++depth;
        // "ID = 1) OR (1 = 1" drops to -1 at its first ')' and is refused, so a filter cannot
        // break out of a surrounding bracket.
        if (token.kind == TToken::Symbol && token.text == u")"_s && --depth < 0)
            throw EADSDatabaseError(u"Ungültiger Filter: "_s + filter);
    }
    if (depth != 0)
        throw EADSDatabaseError(u"Ungültiger Filter: "_s + filter);
    // A filter has no FROM. The table is given, and its stored name owns the rowid that CONTAINS
    // compares.
    return TTranslation(m_connection, tokens, table, QuoteIdentifier(TAdsCatalog::StoredName(m_connection, table)))
        .Run();
}

std::optional<QString> TSqlTranslator::EqualityField(const QString& filter)
{
    QVector<TToken> tokens;
    try {
        const QVector<TToken> all = Tokenize(filter);
        for (const int i : Significant(all))
            tokens << all.at(i);
    } catch (const EADSDatabaseError&) {
        // Text that cannot be tokenized is simply no equality filter.
        return std::nullopt;
    }
    const auto symbol = [](const TToken& token, const char16_t* text) {
        return token.kind == TToken::Symbol && token.text == QStringView(text);
    };
    // Outer bracket pairs are stripped, so "((ID = 5))" becomes "ID = 5".
    while (tokens.size() > 2 && symbol(tokens.first(), u"(") && symbol(tokens.last(), u")")) {
        tokens.removeFirst();
        tokens.removeLast();
    }
    // A sign before a number is dropped, so "ID = -5" leaves three tokens; only the field name is
    // returned.
    if (tokens.size() == 4 && (symbol(tokens.at(2), u"-") || symbol(tokens.at(2), u"+"))
        && tokens.at(3).kind == TToken::Number)
        tokens.removeAt(2);
    // Only a name, then = or ==, then one number or string qualifies; the name comes back without
    // quotes.
    if (tokens.size() != 3 || !IsName(tokens.at(0)) || !(symbol(tokens.at(1), u"=") || symbol(tokens.at(1), u"=="))
        || !(tokens.at(2).kind == TToken::Number || tokens.at(2).kind == TToken::String))
        return std::nullopt;
    return tokens.at(0).text;
}

} // namespace qn
