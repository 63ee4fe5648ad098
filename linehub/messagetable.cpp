/*
 * Gives the message table its name, its two folder locations and its one fixed list of field
 * definitions. FieldDefs builds the plain field list from that same list, so both views of the
 * table always share one order.
 */
#include "linehub/messagetable.h"

namespace qn::messagetable {

QString TableName()
{
    return QStringLiteral("msgsys_g001");
}

QString Location()
{
    return QStringLiteral("ALL:\\email\\inbox\\");
}

QString FilesRoot()
{
    return QStringLiteral("ALL:\\email\\inbox\\files\\");
}

const QList<TMWQueryDef>& Definitions()
{
    // Built once on the first call and handed out by reference. Each entry holds a name, a type, a
    // size and a fourth value that FieldDefs does not carry over. Readers of the table depend on
    // this order, so new fields go at the end.
    static const QList<TMWQueryDef> fields {
        {QStringLiteral("__UID__"), ftString, 32, 1},
        {QStringLiteral("ID"), ftAutoInc, 0, 2},
        {QStringLiteral("MSGUID"), ftString, 50, 1},
        {QStringLiteral("FILEDATAPATH"), ftString, 50, 0},
        {QStringLiteral("FileName"), ftString, 50, 0},
        {QStringLiteral("DATE"), ftDateTime, 0, 3},
        {QStringLiteral("MSGSUBJECT"), ftString, 100, 5},
        {QStringLiteral("MSGFROM"), ftString, 100, 5},
        {QStringLiteral("MSGACCOUNT"), ftString, 50, 5},
        {QStringLiteral("MSGSTATUS"), ftInteger, 0, 1},
        {QStringLiteral("MSGTYPE"), ftInteger, 0, 1},
        {QStringLiteral("MSGFROMDATE"), ftDateTime, 0, 1},
        {QStringLiteral("ATTACHMENTS"), ftMemo, 1, 0},
        {QStringLiteral("TOADRESS"), ftMemo, 1, 4},
        {QStringLiteral("DELETETO"), ftDateTime, 0, 1},
        {QStringLiteral("ADRESSID"), ftString, 50, 1},
        {QStringLiteral("COMPUTER"), ftString, 15, 1},
        {QStringLiteral("VIEW"), ftMemo, 1, 4},
        {QStringLiteral("BDY"), ftBlob, 1, 5},
        {QStringLiteral("MANDANT"), ftInteger, 0, 1},
        {QStringLiteral("PRIO"), ftInteger, 0, 1},
        {QStringLiteral("REPLY"), ftInteger, 0, 1},
        {QStringLiteral("ANAME"), ftString, 200, 4},
    };
    return fields;
}

QList<TFieldDef> FieldDefs()
{
    QList<TFieldDef> defs;
    for (const TMWQueryDef& field : Definitions())
        defs.append({field.name, field.type, static_cast<quint16>(field.size)});
    return defs;
}

} // namespace qn::messagetable
