#pragma once

// The call journal of 1 000 000 message rows that the journal benchmarks share. It is made
// once into bench-cache/ beside build/bin and reused by later runs.
#include "datagate/engine/adscatalog.h"
#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsstatement.h"
#include "foundation/text/datetime.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>

namespace qn::bench {

using namespace Qt::StringLiterals;

inline constexpr int kRows = 1000000;
inline constexpr int kPageSize = 500;
inline const QString kTable = u"msgsys_g001"_s;

// The layout of the message table; bump the folder's version when the rows made change.
inline const QString kCacheName = u"journal-v3"_s;

inline QString CacheRoot()
{
    const QString root = QCoreApplication::applicationDirPath() + u"/../bench-cache"_s;
    QDir().mkpath(root);
    return QDir(root).absolutePath();
}

inline QVector<TAdsFieldDef> MessageTableFields()
{
    using T = TAdsFieldType;
    return {{u"__UID__"_s, T::String, 32},      {u"ID"_s, T::AutoInc, 0},           {u"MSGUID"_s, T::String, 50},
            {u"FILEDATAPATH"_s, T::String, 50}, {u"FileName"_s, T::String, 50},     {u"DATE"_s, T::DateTime, 0},
            {u"MSGSUBJECT"_s, T::String, 100},  {u"MSGFROM"_s, T::String, 100},     {u"MSGACCOUNT"_s, T::String, 50},
            {u"MSGSTATUS"_s, T::Integer, 0},    {u"MSGTYPE"_s, T::Integer, 0},      {u"MSGFROMDATE"_s, T::DateTime, 0},
            {u"ATTACHMENTS"_s, T::Memo, 1},     {u"TOADRESS"_s, T::Memo, 1},        {u"DELETETO"_s, T::DateTime, 0},
            {u"ADRESSID"_s, T::String, 50},     {u"COMPUTER"_s, T::String, 15},     {u"VIEW"_s, T::Memo, 1},
            {u"BDY"_s, T::Blob, 1},             {u"MANDANT"_s, T::Integer, 0},      {u"PRIO"_s, T::Integer, 0},
            {u"REPLY"_s, T::Integer, 0},        {u"ANAME"_s, T::String, 200}};
}

// Rows go in first in one transaction through one prepared statement; the indexes and the
// full-text index are built afterwards in bulk, which is far cheaper than keeping them up
// to date row by row.
inline void FillTable(TAdsConnection& connection)
{
    TAdsCatalog::CreateTable(connection, kTable, MessageTableFields());
    const QStringList names{u"Müller"_s, u"Schulz"_s, u"Meier"_s, u"Schmidt"_s, u"Becker"_s, u"Wagner"_s};
    const double start = EncodeDate(2020, 1, 1);
    {
        TAdsTransaction transaction(connection);
        TAdsStatement insert(connection.Handle(),
                             u"INSERT INTO msgsys_g001(__UID__, MSGUID, FILEDATAPATH, FileName, DATE, MSGSUBJECT, "
                             "MSGFROM, MSGACCOUNT, MSGSTATUS, MSGTYPE, MSGFROMDATE, TOADRESS, ADRESSID, COMPUTER, "
                             "VIEW, MANDANT, PRIO, REPLY, ANAME) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
        QVariantList values(19);
        for (int i = 0; i < kRows; ++i) {
            const QString uid = QString::number(i, 16).rightJustified(32, u'0');
            const double date = start + i * 0.002;
            const QString number = u"030"_s + QString::number(1000000 + (qint64(i) * 7919) % 9000000);
            values[0] = uid;
            values[1] = QString(u'{' + uid + u'}');
            values[2] = u"2026\\12\\13\\"_s;
            values[3] = QString(uid + u".eml"_s);
            values[4] = date;
            values[5] = u"Anruf"_s;
            values[6] = number;
            values[7] = u"Telefon"_s;
            values[8] = 0;
            values[9] = (i % 3 == 0) ? 1 : 2;
            values[10] = date;
            values[11] = u"info@example.com"_s;
            values[12] = QString(u'A' + QString::number(i));
            values[13] = u"PC01"_s;
            values[14] = QString(u"<b>Anruf</b> von "_s + number);
            values[15] = 1;
            values[16] = 0;
            values[17] = 0;
            values[18] = QString(names.at(i % names.size()) + u' ' + QString::number(i % 1000));
            insert.BindAll(values);
            insert.Exec();
        }
        transaction.Commit();
    }
    TAdsCatalog::AddIndex(connection, kTable, u"DATE"_s, u"DATE"_s, ixDescending | ixCaseInsensitive);
    TAdsCatalog::AddIndex(connection, kTable, u"MSGTYPE"_s, u"MSGTYPE"_s, ixCaseInsensitive);
    // The journal's view: its filter field ahead of its order, so that both come from one index.
    TAdsCatalog::AddIndex(connection, kTable, u"TYPEDATE"_s, u"MSGTYPE;DATE"_s, ixDescending | ixCaseInsensitive);
    TAdsCatalog::AddIndex(connection, kTable, u"__UID__"_s, u"__UID__"_s, ixCaseInsensitive);
    for (const QString& field : {u"MSGFROM"_s, u"ANAME"_s})
        TAdsCatalog::CreateFtsIndex(connection, kTable, field, TFtsRules::TableDefaults());
}

// The table is made once and kept; it is built in a folder of its own and renamed when
// complete, so that an interrupted build is never taken for a finished one.
inline QString TableFolder()
{
    const QString folder = CacheRoot() + u'/' + kCacheName;
    if (QDir(folder).exists())
        return folder;
    const QString building = folder + u".building"_s;
    QDir(building).removeRecursively();
    QDir().mkpath(building);
    {
        TAdsConnection connection;
        connection.SetConnectPath(building);
        connection.Connect();
        // A scratch file being built needs no journal; a large cache keeps the index
        // builds off the disk.
        connection.QueryRows(u"PRAGMA journal_mode=OFF"_s);
        connection.Execute(u"PRAGMA synchronous=OFF"_s);
        connection.Execute(u"PRAGMA cache_size=-262144"_s);
        QElapsedTimer timer;
        timer.start();
        FillTable(connection);
        connection.Disconnect();
        std::fprintf(stderr, "built %d rows in %lld ms\n", kRows, static_cast<long long>(timer.elapsed()));
    }
    if (!QDir().rename(building, folder))
        qFatal("cannot rename the bench table folder");
    return folder;
}


} // namespace qn::bench
