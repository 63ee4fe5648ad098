/*
 * Gives a message table its descending MSGTYPE-then-DATE index when the fields allow it, checking
 * the catalog first so a repeated call adds nothing.
 */
#include "datagate/engine/messageviewindex.h"

#include "datagate/engine/adscatalog.h"

namespace qn {

namespace {

bool HasField(const QVector<TAdsFieldDef>& fields, const QString& name, std::initializer_list<TAdsFieldType> types)
{
    for (const TAdsFieldDef& field : fields) {
        // Names match without regard to case. The first field of that name decides by its type
        // alone, and later ones are not looked at.
        if (field.name.compare(name, Qt::CaseInsensitive) == 0)
            return std::find(types.begin(), types.end(), field.type) != types.end();
    }
    return false;
}

} // namespace

bool EnsureMessageViewIndex(TAdsConnection& connection, const QString& table)
{
    const QString name = QString::fromLatin1(kMessageViewIndexName);
    if (TAdsCatalog::FindIndex(connection, table, name))
        return true;
    const QVector<TAdsFieldDef> fields = TAdsCatalog::Fields(connection, table);
    if (!HasField(fields, QStringLiteral("MSGTYPE"), {TAdsFieldType::Integer, TAdsFieldType::Smallint})
        || !HasField(fields, QStringLiteral("DATE"), {TAdsFieldType::DateTime}))
        return false;
    TAdsCatalog::AddIndex(connection, table, name, QStringLiteral("MSGTYPE;DATE"), ixDescending);
    return true;
}

} // namespace qn
