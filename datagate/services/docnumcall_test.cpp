/*
 * Tests the number service through DocNumCall as a caller reaches it: each call puts the table
 * into element 0 and the protocol path into element 9, passes the item through the wire reader and
 * reads the packed answer back. The fixture makes an Orders table with three empty rows in the
 * folder "ALL:Daten" maps to and reads their DOCNO column back. The cases cover drawing, the
 * guarded setup write, refused tables and paths, and threads drawing at once.
 */
#include "datagate/engine/adscatalog.h"
#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adstable.h"
#include "datagate/services/docnumcall.h"
#include "datagate/services/readserviceitem.h"
#include "datagate/services/docnumdrawer.h"
#include "datagate/services/serverfolders.h"
#include "foundation/text/datetime.h"
#include "foundation/text/floatformat.h"
#include "tests/support/servicecall.h"
#include "tests/support/tempenv.h"

#include <QSet>
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

struct TCall {
    QList<TVariant> result;
    std::unique_ptr<TServiceStream> answer;
    QString Status() const { return result.at(kResultStatus).ToString(); }
    QString Error() const { return result.at(kResultError).ToString(); }
    QString Value(const QString& name) const { return answer->Values().Values(name); }
};

// One number service instance: its connection and drawer, as the host keeps them.
class TNumbers {
public:
    explicit TNumbers(const TServerFolders& folders) : m_folders(folders) {}

    TCall Call(const QString& function, const QString& table, const QStringList& values,
               const QString& path = u"ALL:Daten"_s)
    {
        TServiceStream item;
        item.Message().Values[0] = table;
        item.Message().Values[9] = path;
        for (const QString& line : values)
            item.Values().Add(line);
        TCall call;
        QByteArray answer;
        // Maps the protocol path as the host would; a path without a drive fails here, which the
        // path case below expects.
        const TMapFolder map = [this](const QString& protocolPath) { return m_folders.MapServerPath(protocolPath, true); };
        // The item goes through RawItem and ReadServiceItem so the call sees it as read from the
        // wire.
        DocNumCall(m_drawer, m_connection, function, ReadServiceItem(test::RawItem(item)), map, m_retry, call.result, answer);
        call.answer = std::make_unique<TServiceStream>(ReadServiceItem(answer));
        return call;
    }

private:
    const TServerFolders& m_folders;
    TAdsConnection m_connection;
    // Fifty tries whose wait only yields the thread, so lock conflicts between test threads are
    // retried quickly. m_connection and m_retry are declared before m_drawer, which is built from
    // both.
    TRetryPolicy m_retry{50, std::chrono::milliseconds(1), [](std::chrono::milliseconds) { std::this_thread::yield(); }};
    TDocNumDrawer m_drawer{m_connection, m_retry};
};

class DocNumCallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Connects to the same folder the service maps "ALL:Daten" to, so the rows made here are
        // the ones the service writes into.
        data.SetConnectPath(folders.MapServerPath(u"ALL:Daten"_s, true));
        data.Connect();
        TAdsTable orders(&data);
        orders.SetTableName(u"Orders"_s);
        orders.FieldDefs() = {{u"ID"_s, TAdsFieldType::AutoInc, 0}, {u"DOCNO"_s, TAdsFieldType::String, 30}};
        orders.CreateTable();
        orders.Open();
        for (int i = 0; i < 3; ++i) {
            orders.Insert();
            orders.Post();
        }
    }

    QStringList DocNumbers()
    {
        TAdsTable orders(&data);
        orders.SetTableName(u"Orders"_s);
        orders.Open();
        QStringList numbers;
        for (orders.First(); !orders.Eof(); orders.Next())
            numbers << orders.FieldByName(u"DOCNO"_s).AsString();
        return numbers;
    }

    test::TempEnv env;
    TServerFolders folders;
    TAdsConnection data;
    // NumDate carries the date as the text of its floating value.
    const QString march = u"NumDate="_s + FloatToStr(EncodeDate(2025, 3, 14));
};

TEST_F(DocNumCallTest, GetDocNumWritesTheNumberAndAnswersIt)
{
    TNumbers service(folders);
    // Traced in order: new range 1 starts at running number 1, so the first draw puts 00002 into
    // row 2; without NumAutoInc, WriteOrgRecords=1,3 puts 00003 into rows 1 and 3; range 2 without
    // NumDate puts "--00002" into row 1; an unknown field is refused and moves nothing; so range 1
    // goes on with 00004.
    const struct {
        QStringList values;
        const char* number; // empty: refused
        QStringList rows;   // DOCNO of the three rows afterwards
    } cases[] = {
        {{u"NumAutoInc=2"_s, u"NumFieldName=DOCNO"_s, u"NumRange=1"_s, march}, "2025-03-00002",
         {QString(), u"2025-03-00002"_s, QString()}},
        {{u"NumFieldName=DOCNO"_s, u"NumRange=1"_s, march, u"WriteOrgRecords=1,3"_s}, "2025-03-00003",
         {u"2025-03-00003"_s, u"2025-03-00002"_s, u"2025-03-00003"_s}},
        {{u"NumAutoInc=1"_s, u"NumFieldName=DOCNO"_s, u"NumRange=2"_s}, "--00002",
         {u"--00002"_s, u"2025-03-00002"_s, u"2025-03-00003"_s}},
        {{u"NumAutoInc=2"_s, u"NumFieldName=NOFIELD"_s, u"NumRange=1"_s, march}, "",
         {u"--00002"_s, u"2025-03-00002"_s, u"2025-03-00003"_s}},
        {{u"NumAutoInc=2"_s, u"NumFieldName=DOCNO"_s, u"NumRange=1"_s, march}, "2025-03-00004",
         {u"--00002"_s, u"2025-03-00004"_s, u"2025-03-00003"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values.join(u' ').toStdString());
        const TCall call = service.Call(u"GETDOCNUM"_s, u"Orders"_s, c.values);
        const QString number = QString::fromLatin1(c.number);
        EXPECT_EQ(call.Value(u"NumAutoInc"_s), number);
        // A refused number leaves no value in the answer; a drawn one leaves only NumAutoInc.
        EXPECT_EQ(call.answer->Values().Count(), number.isEmpty() ? 0 : 1);
        EXPECT_EQ(call.Status(), number.isEmpty() ? QString() : u"Eine Nummer erzeugt"_s);
        EXPECT_EQ(call.Error(), number.isEmpty() ? u"Nummer verweigert [Orders]"_s : QString());
        EXPECT_EQ(DocNumbers(), c.rows);
    }
}

TEST_F(DocNumCallTest, SetupIsReadAndWrittenBackOnlyWhenUnchanged)
{
    TNumbers service(folders);
    const TCall first = service.Call(u"GETDOCNUMSETUP"_s, u"Orders"_s, {u"NumRange=5"_s});
    EXPECT_EQ(first.Status(), u"Nummernkreise geladen"_s);
    EXPECT_EQ(first.Value(u"NumRange"_s), u"5"_s);
    EXPECT_EQ(first.Value(u"NumFormat"_s), u"[Y4]-[M2]-[UID5]"_s);
    EXPECT_EQ(first.Value(u"NumDefFormat"_s), u"[Y4]-[M2]-[UID5]"_s);
    EXPECT_EQ(first.Value(u"NumUID"_s), u"1"_s);
    // New range 5 gets the default format, running number 1 and no counter lines, and the hash is
    // taken over these texts; MD5 hex has 32 characters.
    EXPECT_EQ(first.Value(u"SetupHash"_s), DocNumSetupHash(u"[Y4]-[M2]-[UID5]"_s, u"1"_s, QString()));
    EXPECT_EQ(first.Value(u"SetupHash"_s).size(), 32);

    // UID 1233 together with NewY=2025 also writes the counter line Y2025=1233.
    const QStringList write{u"NumRange=5"_s, u"SetupHash="_s + first.Value(u"SetupHash"_s), u"NumFormat=R-[UID3]"_s,
                            u"NumUID=1233"_s, u"NewY=2025"_s};
    const TCall stored = service.Call(u"SETDOCNUMSETUP"_s, u"Orders"_s, write);
    EXPECT_EQ(stored.Status(), u"Nummernkreise gespeichert"_s);
    EXPECT_EQ(stored.Error(), QString());
    EXPECT_EQ(stored.answer->Values().Count(), 0);

    const TCall drawn = service.Call(u"GETDOCNUM"_s, u"Orders"_s, {u"NumAutoInc=1"_s, u"NumFieldName=DOCNO"_s,
                                                                 u"NumRange=5"_s, march});
    // The running number moves from 1233 to 1234; with the format R-[UID3] the expected text is
    // "R-234".
    EXPECT_EQ(drawn.Value(u"NumAutoInc"_s), u"R-234"_s);
    const TCall second = service.Call(u"GETDOCNUMSETUP"_s, u"Orders"_s, {u"NumRange=5"_s});
    // The year counter moved with the draw, and M3=1 was added for the March date.
    EXPECT_EQ(second.Value(u"NumUIDList"_s), u"Y2025=1234\tM3=1"_s);
    EXPECT_EQ(second.Value(u"NumLNum"_s), u"R-234"_s);

    // Written with the hash from before the last number: refused, nothing changes.
    const struct {
        QStringList values;
        QString error;
    } refused[] = {
        {write, u"Error: Vorgang abgebrochen, da die Nummern zwischenzeitlich geändert wurden."_s},
        {{u"NumRange=A"_s, u"SetupHash="_s + second.Value(u"SetupHash"_s), u"NumUID=1"_s},
         u"Error: Invalid Args in SETDOCNUMSETUP SHeader"_s},
        {{u"NumRange=5"_s, u"SetupHash="_s + second.Value(u"SetupHash"_s), u"NumUID=eins"_s},
         u"Error: Kein gültiger Wert für UID: eins"_s},
    };
    // The second case fails at parsing the range, the third at the integer UID field; a fresh read
    // after each shows the old hash and UID 1234, so the row was left as it was.
    for (const auto& c : refused) {
        const TCall call = service.Call(u"SETDOCNUMSETUP"_s, u"Orders"_s, c.values);
        EXPECT_EQ(call.Error(), c.error);
        EXPECT_EQ(call.Status(), QString());
        const TCall after = service.Call(u"GETDOCNUMSETUP"_s, u"Orders"_s, {u"NumRange=5"_s});
        EXPECT_EQ(after.Value(u"SetupHash"_s), second.Value(u"SetupHash"_s));
        EXPECT_EQ(after.Value(u"NumUID"_s), u"1234"_s);
    }
}

TEST_F(DocNumCallTest, UnknownTablesAndPathsAreRefusedWithoutMakingARangeTable)
{
    TNumbers service(folders);
    const struct {
        QString table;
        QString path;
        QString error;
    } cases[] = {
        {u"Nix"_s, u"ALL:Daten"_s, u"Error: Tabelle nicht gefunden: Nix"_s},
        {QString(), u"ALL:Daten"_s, u"Error: Keine Tabelle angegeben"_s},
        {u"Orders"_s, u"Daten"_s, u"Drive missing in Daten\\"_s},
    };
    // No case reaches OpenRangeTable: the path fails at mapping, the empty name at the check, and
    // "Nix" at opening the target table, so neither DN_ table exists afterwards and no row gets a
    // number.
    for (const auto& c : cases) {
        const TCall call = service.Call(u"GETDOCNUM"_s, c.table, {u"NumAutoInc=1"_s, u"NumFieldName=DOCNO"_s}, c.path);
        EXPECT_EQ(call.Error(), c.error);
        EXPECT_EQ(call.answer->Values().Count(), 0);
    }
    EXPECT_FALSE(TAdsCatalog::TableExists(data, u"DN_Nix"_s));
    EXPECT_FALSE(TAdsCatalog::TableExists(data, u"DN_Orders"_s));
    EXPECT_EQ(DocNumbers(), (QStringList{QString(), QString(), QString()}));
}

// Service instances of several threads, each with its own connection as two datagate
// processes would have, draw from one range at once.
TEST_F(DocNumCallTest, ConcurrentGetDocNumNeverHandsOutANumberTwice)
{
    // Four callers with twelve draws each take numbers 2 to 49 of range 1; caller % 3 + 1 makes
    // callers 0 and 3 write the same row.
    constexpr int kCallers = 4;
    constexpr int kDraws = 12;
    std::mutex lock;
    QStringList numbers;
    std::vector<std::thread> threads;
    for (int caller = 0; caller < kCallers; ++caller) {
        threads.emplace_back([&, caller] {
            TNumbers service(folders);
            for (int i = 0; i < kDraws; ++i) {
                const TCall call = service.Call(u"GETDOCNUM"_s, u"Orders"_s,
                                                {u"NumAutoInc="_s + QString::number(caller % 3 + 1),
                                                 u"NumFieldName=DOCNO"_s, u"NumRange=1"_s, march});
                std::lock_guard<std::mutex> guard(lock);
                numbers << call.Value(u"NumAutoInc"_s);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_EQ(numbers.size(), kCallers * kDraws);
    // An empty number would mean a draw failed, e.g. when a lock stayed taken through all retries.
    EXPECT_FALSE(numbers.contains(QString()));
    EXPECT_EQ(QSet<QString>(numbers.cbegin(), numbers.cend()).size(), kCallers * kDraws);
    // All numbers have the same width, so text order matches numeric order and the last is
    // "2025-03-00049".
    numbers.sort();
    EXPECT_EQ(numbers.first(), u"2025-03-00002"_s);
    EXPECT_EQ(numbers.last(), u"2025-03-000"_s + QString::number(1 + kCallers * kDraws));
}

} // namespace
} // namespace qn
