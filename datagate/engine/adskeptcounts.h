#pragma once

#include "datagate/engine/adscatalog.h"

#include <QSet>
#include <QString>
#include <QVariantList>

#include <optional>

namespace qn {

class TAdsConnection;

// Row counts per value of one field of a table, kept in a table of their own by triggers on
// the table, so that every connection and every process writing the file keeps them right
// (a write rolled back takes its change of the counts with it). A view filtered to
// "FIELD = constant" takes its row count from them instead of walking its rows.
//
// The counts are made on first need with one pass over the table and kept from then on. They
// are used only while the count table and its triggers stand in the schema exactly as made
// here (looked at again after every change of the schema); anything else, a missing piece
// or a count below zero, has them made afresh. A field with more than kMaxValues values is
// not kept: its views count as before.
//
// One per connection: it remembers what it has looked at for the schema it saw.
class TAdsKeptCounts {
public:
    static constexpr int kMaxValues = 1000;

    // The field whose values could answer a filter "field = literal" on this table; none for
    // the row id, blobs, or when the column is not as the catalog made it.
    static std::optional<TAdsFieldDef> CountableField(TAdsConnection& connection, const QString& storedTable,
                                                      const QString& fieldName);
    // Makes the counts when they are missing or damaged, in a write transaction of their
    // own; false when they cannot be kept (inside a transaction, too many values).
    bool Make(TAdsConnection& connection, const QString& storedTable, const TAdsFieldDef& field);
    // The rows of the table whose field meets condition, a condition on that field alone (its
    // column is named as in the table). None when the counts are not there as made; then
    // they are made first when no transaction is open.
    std::optional<qint64> Count(TAdsConnection& connection, const QString& storedTable, const TAdsFieldDef& field,
                                const QString& condition, const QVariantList& values);
    // Whether the counts stand as made, in the schema the connection sees now.
    bool Ready(TAdsConnection& connection, const QString& storedTable, const QString& field);

    // Drops the counts kept for a table (as it is dropped).
    static void DropAll(TAdsConnection& connection, const QString& storedTable);
    // Name of the count table; its triggers add "$i", "$d" and "$u".
    static QString CountTableName(const QString& storedTable, const QString& field);

private:
    void SeeSchema(TAdsConnection& connection);

    qint64 m_schemaVersion = -1;
    QSet<QString> m_ready;    // count tables found as made in that schema
    QSet<QString> m_declined; // fields found with too many values
    QSet<QString> m_damaged;  // count tables found with a count below zero
};

} // namespace qn
