/*
 * Tests the host through the query operation with a service that echoes its request. It covers
 * instance keying and pooling, a failing call that frees its instance without handing on a stale
 * answer, unknown services and unmappable folders that make no instance, concurrent callers each
 * getting their own answer, and StripFileExt.
 */
#include "datagate/services/alsqueryoperation.h"
#include "datagate/services/localservicehost.h"
#include "datagate/services/readserviceitem.h"
#include "datagate/services/serverfolders.h"
#include "tests/support/servicecall.h"
#include "tests/support/tempenv.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace qn;
using namespace Qt::StringLiterals;

namespace {

const QString kFailing = u"TEST_FAILINGSERVICE"_s;

// Answers "OK" with its key and the item it got, or fails with an exception on "BOOM" (as a
// service that does not catch its own errors would).
class TFailingService : public TADSCustomService {
public:
    using TADSCustomService::TADSCustomService;
    QString GetServiceName() const override { return kFailing; }
    void ProcessRequest(const QString& functionName, TServiceStream item, const TMapFolder&,
                        QList<TVariant>& result) override
    {
        // The exception leaves ProcessRequest, so the host's catch-and-rethrow path is what gets
        // exercised.
        if (functionName == u"BOOM")
            throw std::runtime_error("Dienst abgestürzt");
        // Echoing the item makes the answer item equal the raw request bytes, which the
        // concurrency test compares.
        item.WritePartsToStream(ResultStream);
        // The status carries the instance's key, so a test can read which pooled instance
        // answered.
        result[kResultStatus] = TVariant(u"OK "_s + Key);
    }
};

struct HostFixture {
    HostFixture()
    {
        // Each fixture registers again; the registry keeps the first factory, so later fixtures
        // change nothing.
        TServiceRegistry::RegisterService(kFailing, [](TLocalServiceHost& server) {
            return std::make_unique<TFailingService>(server.Environment());
        });
    }
    TServiceCallResult call(const QString& service, const QString& function, const QString& folder,
                            const QString& table)
    {
        TServiceStream item = test::ServiceCall(service, function, QString(), folder, {}, table);
        return operation.Execute(ReadServiceItem(test::RawItem(item)));
    }

    // Members are built in declaration order: the host needs the folders, and the operation needs
    // the host.
    test::TempEnv env;
    TServerFolders folders;
    TLocalServiceHost host {TServiceEnvironment::ForFolders(folders)};
    TALSQueryOperation operation {host};
};

TEST(LocalServiceHost, InstancesArePooledPerFolderTableAndService)
{
    HostFixture f;
    const QString inbox = f.folders.MapServerPath(u"ALL:\\email\\inbox\\"_s, true);
    const struct {
        const char* name;
        const char* folder; // null: the mapped inbox as an absolute path
        const char* table;
        int instances;
    } calls[] = {
        {"first call", "ALL:\\email\\inbox\\", "msgsys_g001", 1},
        {"extension and letter case", "ALL:\\email\\inbox\\", "MSGSYS_G001.ADT", 1},
        {"absolute folder", nullptr, "msgsys_g001.adt", 1},
        {"other table", "ALL:\\email\\inbox\\", "CallerNames", 2},
        {"other folder", "MDT:\\email\\inbox\\", "msgsys_g001", 3},
    };
    // Each row expects the instance count after its call. The first three rows reach one key,
    // since the table's extension and case are dropped and the absolute folder is expected to map
    // to the same inbox path.
    for (const auto& c : calls) {
        SCOPED_TRACE(c.name);
        const TServiceCallResult result = f.call(kFailing, u"RUN"_s, c.folder ? QString::fromUtf8(c.folder) : inbox,
                                                 QString::fromUtf8(c.table));
        EXPECT_EQ(f.host.InstanceCount(), c.instances);
        EXPECT_EQ(result.Error, QString());
        // The info text holds one line per pooled instance.
        EXPECT_EQ(result.ServiceInfo->split(u"\r\n"_s).size(), c.instances);
    }
    const TServiceCallResult last = f.call(kFailing, u"RUN"_s, u"ALL:\\email\\inbox\\"_s, u"CallerNames"_s);
    // The second instance answers, and its key shows the mapped folder and the lower-cased table.
    EXPECT_EQ(last.Status, u"OK "_s + (inbox + u"-callernames-"_s + kFailing).toLower());
    // Older instances first, each described with its table, folder and service.
    const QStringList info = last.ServiceInfo->split(u"\r\n"_s);
    // The description keeps the table as written in the call that made the instance.
    EXPECT_EQ(info.first(), u"Tabelle: <b>msgsys_g001</b> in <b>"_s + inbox + u"</b> Service: <b>"_s + kFailing);
    EXPECT_TRUE(info.at(1).startsWith(u"Tabelle: <b>CallerNames</b>"_s));
    // The answer item is the instance's result stream.
    EXPECT_EQ(ReadServiceItem(last.AnswerItem).Message().Values.at(14).ToString(), u"CallerNames");
}

TEST(LocalServiceHost, InstanceIsNotLeftBusyAfterAnException)
{
    HostFixture f;
    for (int round = 0; round < 3; ++round) {
        // Each round fails on the key and then runs on it again; a busy mark left behind would add
        // an instance every round.
        const TServiceCallResult failed = f.call(kFailing, u"BOOM"_s, u"ALL:\\"_s, u"t"_s);
        EXPECT_EQ(failed.Error, u"Dienst abgestürzt");
        // The host fills the info before it rethrows, so a failed call still describes the pool.
        EXPECT_FALSE(failed.ServiceInfo->isEmpty());
        EXPECT_TRUE(failed.AnswerItem.isEmpty()); // not the answer of the call before
        EXPECT_EQ(f.call(kFailing, u"RUN"_s, u"ALL:\\"_s, u"t"_s).Error, QString());
    }
    // The failed instance served the next calls: no new one for its key.
    EXPECT_EQ(f.host.InstanceCount(), 1);
}

TEST(LocalServiceHost, UnknownServicesAndUnmappableFoldersUseNoInstance)
{
    HostFixture f;
    TLocalServiceRequestResult direct;
    TServiceStream item = test::ServiceCall(u"KBMMW_NOSUCHSERVICE"_s, u"LOADMESSAGE"_s, {}, u"ALL:\\"_s);
    f.host.Request(ReadServiceItem(test::RawItem(item)), direct);
    EXPECT_EQ(direct.instance, nullptr);
    EXPECT_EQ(direct.result, NewResultArray());
    EXPECT_EQ(direct.info, QString());

    const TServiceCallResult unknown = f.call(u"KBMMW_NOSUCHSERVICE"_s, u"LOADMESSAGE"_s, u"ALL:\\"_s, {});
    // The host leaves no instance, and the test expects the operation to report the name as
    // unknown.
    EXPECT_EQ(unknown.Error, u"Unbekannter Dienst: \"KBMMW_NOSUCHSERVICE\"");
    EXPECT_TRUE(unknown.AnswerItem.isEmpty());
    EXPECT_EQ(unknown.ServiceInfo, QString());

    // Service names are exact.
    EXPECT_FALSE(TServiceRegistry::FindServiceClass(u"kbmmw_sqlservice"_s));
    EXPECT_TRUE(TServiceRegistry::FindServiceClass(u"KBMMW_SQLSERVICE"_s));

    // A folder without a drive fails in the mapping, which happens before the pool is searched, so
    // no instance is made.
    const TServiceCallResult driveless = f.call(kFailing, u"RUN"_s, u"email\\inbox"_s, {});
    EXPECT_EQ(driveless.Error, u"Drive missing in email\\inbox\\");
    EXPECT_TRUE(driveless.AnswerItem.isEmpty());
    EXPECT_EQ(f.host.InstanceCount(), 0);
}

// Calls from several pipe threads share one pooled instance: each caller gets the answer item
// of its own call, not the one of a call that ran on the instance right after it.
TEST(LocalServiceHost, ConcurrentCallsOnOneInstanceEachGetTheirOwnAnswer)
{
    HostFixture f;
    constexpr int kThreads = 3;
    constexpr int kCalls = 300;
    std::atomic<int> foreign {0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // The third argument differs per thread, so the raw items differ while folder, table
            // and service, and so the key, stay the same.
            TServiceStream item = test::ServiceCall(kFailing, u"RUN"_s, QString::number(t), u"ALL:\\"_s, {}, u"t"_s);
            const QByteArray raw = test::RawItem(item);
            const TServiceStream parsed = ReadServiceItem(raw);
            for (int i = 0; i < kCalls; ++i) {
                // An answer not equal to the thread's own bytes means another call's stream was
                // handed over.
                if (f.operation.Execute(parsed).AnswerItem != raw)
                    ++foreign;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(foreign.load(), 0);
    EXPECT_EQ(f.host.InstanceCount(), 1);
}

TEST(LocalServiceHost, StripFileExtRemovesEveryOccurrenceOfTheExtension)
{
    const struct {
        const char* name;
        const char* stripped;
    } cases[] = {
        {"msgsys_g001.adt", "msgsys_g001"},
        {"MSGSYS_G001.ADT", "MSGSYS_G001"},
        {"a.adt.ADT", "a"},
        {"CallerNames", "CallerNames"},
        {"", ""},
        {"ordner.x\\tabelle.dbf", "ordner.x\\tabelle"},
    };
    // The empty name has no dot and comes back as it is. In the last case the folder's dot is not
    // taken as the extension.
    for (const auto& c : cases)
        EXPECT_EQ(StripFileExt(QString::fromUtf8(c.name)), QString::fromUtf8(c.stripped)) << c.name;
}

} // namespace
