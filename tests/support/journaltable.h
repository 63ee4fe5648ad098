#pragma once

// A message table of many rows for the query tests and benchmarks, written straight into a
// server data folder through datagate's engine layer (header-only: the support library does
// not link datagate). Row i (from 0) gets ID i + 1, MSGFROM "030" + (1000000 + i), MSGTYPE
// 2 and a DATE one minute after the previous row.

#include "datagate/engine/adscatalog.h"
#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsstatement.h"
#include "datagate/services/serverfolders.h"
#include "foundation/text/datetime.h"
#include "tests/support/messagetabledb.h"
#include "dataclient/messagetable.h"

namespace qn::test {

inline QString JournalFrom(int row)
{
    return u"030" + QString::number(1000000 + row);
}

// Creates the table in the folder a protocol path maps to ("ALL:email\inbox\", ...) and
// appends rows. Returns the native folder.
inline QString CreateJournal(const QString& protocolFolder, int rows)
{
    TServerFolders folders;
    folders.LoadInstanceSettings();
    const QString folder = folders.MapServerPath(protocolFolder, true);
    TAdsConnection connection;
    connection.SetConnectPath(folder);
    connection.Connect();
    if (!TAdsCatalog::TableExists(connection, MessageTableName())) {
        TAdsCatalog::CreateTable(connection, MessageTableName(), MessageTableFieldDefs());
        TAdsCatalog::AddIndex(connection, MessageTableName(), QStringLiteral("ID"), QStringLiteral("ID"), ixUnique);
        TAdsCatalog::AddIndex(connection, MessageTableName(), QStringLiteral("DATE"), QStringLiteral("DATE"), ixDescending);
    }
    TAdsTransaction transaction(connection);
    TAdsStatement insert(connection.Handle(),
                         u"INSERT INTO " + MessageTableName()
                             + u"(__UID__, DATE, MSGSUBJECT, MSGFROM, MSGTYPE, ANAME) VALUES (?, ?, ?, ?, ?, ?)");
    const TDateTime start = EncodeDate(2026, 1, 1);
    for (int i = 0; i < rows; ++i) {
        insert.BindAll({QString::number(i, 16).rightJustified(32, u'0'), start + i / 1440.0, QStringLiteral("Anruf"),
                        JournalFrom(i), 2, QString(u"Anrufer " + QString::number(i % 1000))});
        insert.Exec();
    }
    transaction.Commit();
    return folder;
}

} // namespace qn::test
