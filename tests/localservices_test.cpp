// The local services in two real datagate processes (as linehub and phonedesk each start
// their own) working on one data folder at the same time.
#include "datagate/services/serverfolders.h"
#include "tests/support/datagateprogram.h"
#include "tests/support/messagetabledb.h"
#include "tests/support/servicecall.h"
#include "tests/support/tempenv.h"
#include "wire/recordrows.h"

#include <QSet>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace qn;
using namespace qn::datagate;
using namespace Qt::StringLiterals;

namespace {

// Timeout in milliseconds for every direct service call. kInbox is the server folder that both the
// table creation and every service call use.
constexpr int kWaitMs = 20000;
const QString kInbox = u"ALL:\\email\\inbox\\"_s;

using Program = test::TDatagateProgram;
using Answer = test::TServiceAnswer;

// Sends one call straight to a datagate process's data pipe, moving the call in, and waits up to
// kWaitMs for its answer.
Answer CallService(const QString& dataPipe, TServiceStream call)
{
    return test::CallDirectService(dataPipe, std::move(call), kWaitMs);
}

TServiceStream SaveRow(const QString& uid, int clientNumber)
{
    // The client number goes into AutoIncList as "number=-1", so the answer can tie the id it
    // hands out to this row: side 1, row 3 asks with "1003=-1" and must get back a list that
    // starts "1003=".
    TServiceStream item = test::ServiceCall(u"KBMMW_SQLSERVICE"_s, u"SAVEMESSAGE"_s, u"msgsys_g001"_s, kInbox,
                                            {{"AutoIncList", u"%1=-1"_s.arg(clientNumber)}, {"FLUSH", u"1"_s}},
                                            u"msgsys_g001"_s);
    item.Structure() = test::MessageTableStructure();
    TRecordRows rows(test::MessageTableFields());
    QVariantList values(test::MessageTableFields().size());
    values[0] = uid;
    // Each row gets its own DATE from its client number: 1003 gives 46028.503.
    values[5] = 46027.5 + clientNumber / 1000.0; // DATE
    values[7] = u"030 %1"_s.arg(clientNumber);     // MSGFROM
    values[10] = 2;                                // MSGTYPE
    values[22] = QString(u"Anrufer "_s + uid);             // ANAME
    rows.Append(values);
    // The single row is written as a record stream with the table's fields into the call's data
    // part.
    item.GetPart(TServiceStream::DataPart) = WriteRecordStream(rows.Fields(), rows);
    return item;
}

TServiceStream Load(const QString& sql)
{
    TServiceStream item = test::ServiceCall(u"KBMMW_SQLSERVICE"_s, u"LOADMESSAGE"_s, sql, kInbox);
    // The two columns appended here are the same ID and __UID__ fields that Uids reads answers by.
    item.Structure().append(TStruct{u"ID"_s, ftAutoInc, 1, 0, 0});
    item.Structure().append(TStruct{u"__UID__"_s, ftString, 1, 0, 32});
    return item;
}

// Reads ID and __UID__ from an answer's data part and returns the __UID__ of each record's first
// version, in the order the records were read.
QStringList Uids(const TServiceStream& answer)
{
    const QList<TFieldDef> fields {{u"ID"_s, ftAutoInc, 0}, {u"__UID__"_s, ftString, 32}};
    TRecordRows rows(fields);
    ReadRecordStream(answer.GetPart(TServiceStream::DataPart), fields, rows);
    QStringList uids;
    for (const TRecordVersions& record : rows.Records())
        uids.append(record.front().values.at(1).toString());
    return uids;
}

TEST(LocalServicesProcesses, TwoDatagatesWriteAndReadOneFolderAtOnce)
{
    test::TempEnv env;
    {
        // The connection lives only in this scope, so it is closed before either datagate process
        // starts.
        TServerFolders folders;
        TAdsConnection connection;
        connection.SetConnectPath(folders.MapServerPath(kInbox, true));
        connection.Connect();
        test::CreateMessageTable(connection);
    }
    Program linehub;
    Program phonedesk;
    ASSERT_TRUE(linehub.connect());
    ASSERT_TRUE(phonedesk.connect());
    // Different pids prove that the two programs run separate datagate processes rather than one
    // shared one.
    ASSERT_NE(linehub.io.DatagatePid(), phonedesk.io.DatagatePid());

    constexpr int kRowsEach = 40;
    // go holds both threads until both exist, so their calls overlap. Each thread writes only its
    // own entries of problems and ids, so the threads share no list.
    std::atomic<bool> go {false};
    QStringList problems[2];
    QList<int> ids[2];
    const auto writer = [&](int side, const QString& pipe, const QString& prefix) {
        while (!go)
            std::this_thread::yield();
        for (int i = 0; i < kRowsEach; ++i) {
            const QString uid = prefix + QString::number(i);
            // side * 1000 + i gives every row its own client number: phonedesk's row 7 is 1007.
            const Answer saved = CallService(pipe, SaveRow(uid, side * 1000 + i));
            const QString autoInc = saved.item.Values().Values(u"AutoIncList"_s);
            // A save counts only when there is no transport or service error, the status is "1",
            // and AutoIncList answers for this row's client number.
            if (!saved.transportError.isEmpty() || !saved.info.Error.isEmpty() || saved.info.Status != u"1"
                || !autoInc.startsWith(QString::number(side * 1000 + i) + u'=')) {
                problems[side].append(uid + u": "_s + saved.transportError + saved.info.Error + u" / "_s + saved.info.Status);
                continue;
            }
            // The part after "=" is the id that the datagate handed out for this row.
            ids[side].append(autoInc.section(u'=', 1).toInt());
            // Each side reads its row back at once, and a paged read runs over both sides' rows.
            const Answer read = CallService(pipe, Load(u"SELECT ID, __UID__ FROM msgsys_g001 WHERE __UID__ = '"_s + uid + u"'"_s));
            if (!read.info.Error.isEmpty() || Uids(read.item) != QStringList {uid})
                problems[side].append(uid + u" read: "_s + read.info.Error);
            TServiceStream page = Load(u"SELECT ID, __UID__ FROM msgsys_g001 ORDER BY DATE DESC"_s);
            // Each side and round uses its own page id. The paged read asks for pages of 10 rows
            // and only checks that some rows come back.
            page.Values().SetValue(u"PageModeUID"_s, prefix + u"journal"_s + QString::number(i));
            page.Values().SetValue(u"PageModeSize"_s, u"10"_s);
            const Answer paged = CallService(pipe, page);
            if (!paged.info.Error.isEmpty() || Uids(paged.item).isEmpty())
                problems[side].append(uid + u" page: "_s + paged.info.Error);
        }
    };
    std::thread first(writer, 0, linehub.io.DataPipe(), u"lh-"_s);
    std::thread second(writer, 1, phonedesk.io.DataPipe(), u"pd-"_s);
    go = true;
    first.join();
    second.join();
    EXPECT_TRUE(problems[0].isEmpty()) << problems[0].join(u'\n').toStdString();
    EXPECT_TRUE(problems[1].isEmpty()) << problems[1].join(u'\n').toStdString();

    // No row lost, no id handed out twice; both processes see all rows.
    const QSet<int> distinct(ids[0].begin(), ids[0].end());
    // Both sides' ids together must give 80 distinct values; a failed save or an id handed out
    // twice makes the set smaller.
    EXPECT_EQ((distinct | QSet<int>(ids[1].begin(), ids[1].end())).size(), 2 * kRowsEach);
    for (Program* program : {&linehub, &phonedesk}) {
        // Each process must read all 80 rows, 40 of them from each side, so it must also see the
        // rows that the other process wrote.
        const Answer all = CallService(program->io.DataPipe(), Load(u"SELECT ID, __UID__ FROM msgsys_g001"_s));
        EXPECT_EQ(all.info.Status, u"80 Datensätze");
        QStringList uids = Uids(all.item);
        EXPECT_EQ(uids.size(), 2 * kRowsEach);
        EXPECT_EQ(uids.filter(u"lh-"_s).size(), kRowsEach);
        EXPECT_EQ(uids.filter(u"pd-"_s).size(), kRowsEach);
        EXPECT_FALSE(all.info.ServiceInfo.isEmpty());
    }
}

} // namespace
