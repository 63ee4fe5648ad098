/*
 * Provides the message table's name and its field definitions. The definitions are one
 * function-local static list, built on the first call and handed out by reference to every caller
 * after that.
 */
#include "dataclient/messagetable.h"

namespace qn {

QString MessageTableName()
{
    // A new QString is returned on each call; only the definitions are shared.
    return QStringLiteral("msgsys_g001");
}

const QList<TMWQueryDef>& MessageTableDefs()
{
    // Each entry gives name, field type, size and index kind. ID alone has kind 2, which is the
    // autoincrement key according to TMWQueryDef.
    static const QList<TMWQueryDef> defs = {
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
    // The reference stays valid for the rest of the program, because the list is static.
    return defs;
}

} // namespace qn
