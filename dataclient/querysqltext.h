#pragma once

#include <QList>
#include <QString>

namespace qn {

// The SQL service function for a statement, chosen by its first keyword: "DROP TABLE" gives
// "DROPTABLE", "DELETE" and "UPDATE" give "DEFAULTSQL", anything else "LOADMESSAGE". Words
// further on (in a WHERE clause or a string literal) never change the choice.
QString SqlFunctionName(const QString& sql);

// One item of a SELECT list: the name it names (quotes taken off) and where the item ends in
// the statement.
struct TSelectItem {
    QString name;
    qsizetype end = 0;
};

// The items between the statement's SELECT and FROM keywords, split at top-level commas;
// string literals and quoted names are skipped when the keywords are searched. Empty when
// the statement has no such list.
QList<TSelectItem> SelectListItems(const QString& sql);

// The statement with "," + each name inserted after the item that ends at itemEnd; the rest
// of the text stays as written.
QString InsertSelectFields(const QString& sql, qsizetype itemEnd, const QStringList& names);

} // namespace qn
