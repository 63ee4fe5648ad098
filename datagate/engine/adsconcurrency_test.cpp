/*
 * Runs two writer threads, each with its own connection to one folder, that insert, rename and
 * search rows of a table with a full-text index; none may fail, and all of each writer's rows must
 * be found afterwards.
 */
#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsdatabaseerror.h"
#include "datagate/engine/adsquery.h"
#include "datagate/engine/adstable.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

// Two writers on one data folder, each with its own connection, insert, update and read at
// the same time; every row must arrive and no call may fail on a busy database.
TEST(AdsConcurrency, TwoConnectionsWriteAndReadTogether)
{
    QTemporaryDir dir;
    {
        TAdsConnection setup;
        setup.SetConnectPath(dir.path());
        TAdsTable table(&setup);
        table.SetTableName(u"Messages"_s);
        table.FieldDefs() = {{u"ID"_s, TAdsFieldType::AutoInc, 0},
                             {u"WRITER"_s, TAdsFieldType::Integer, 0},
                             {u"ANAME"_s, TAdsFieldType::String, 50}};
        setup.Connect();
        table.CreateTable();
        table.CreateFTSIndex(u"ANAME"_s, TFtsRules::TableDefaults());
    }
    constexpr int kRows = 150;
    std::atomic<int> failures{0};
    std::string firstError;
    std::mutex errorLock;
    auto writer = [&](int number) {
        try {
            TAdsConnection connection;
            connection.SetConnectPath(dir.path());
            TAdsTable table(&connection);
            table.SetTableName(u"Messages"_s);
            table.Open();
            TAdsQuery query(&connection);
            for (int i = 0; i < kRows; ++i) {
                table.Insert();
                table.FieldByName(u"WRITER"_s).SetAsInteger(number);
                // number * 1000 + i keeps the two writers' names apart: writer 2's rows run from
                // 2000 to 2149.
                table.FieldByName(u"ANAME"_s).SetAsString(u"Anrufer "_s + QString::number(number * 1000 + i));
                table.Post();
                // Editing the row just posted makes the full-text index drop the old name and take
                // the new one.
                table.Edit();
                table.FieldByName(u"ANAME"_s).SetAsString(u"Rückruf "_s + QString::number(number * 1000 + i));
                table.Post();
                query.SetSQL(u"SELECT COUNT(*) AS N FROM Messages WHERE contains(*, 'rückruf')"_s);
                query.Open();
                query.Close();
            }
        } catch (const EADSDatabaseError& error) {
            ++failures;
            std::lock_guard<std::mutex> lock(errorLock);
            firstError = error.what();
        }
    };
    std::thread first(writer, 1);
    std::thread second(writer, 2);
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0) << firstError;

    TAdsConnection check;
    check.SetConnectPath(dir.path());
    TAdsQuery query(&check);
    // Every row was renamed, so each writer must have kRows matches for the lower-case word.
    query.SetSQL(u"SELECT WRITER, COUNT(*) AS N FROM Messages WHERE contains(ANAME, 'rückruf') "
                 "GROUP BY WRITER ORDER BY WRITER"_s);
    query.Open();
    ASSERT_EQ(query.RecordCount(), 2);
    EXPECT_EQ(query.FieldByName(u"N"_s).AsInteger(), kRows);
    query.Next();
    EXPECT_EQ(query.FieldByName(u"N"_s).AsInteger(), kRows);
}

} // namespace
} // namespace qn
