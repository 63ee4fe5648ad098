/*
 * Builds the local services on a temporary environment and creates the message table in the
 * inbox's native folder. Service items then go through the query operation as the bridge hands
 * them over, either as given through Call or as SQL-service calls on that table through Sql.
 */
#pragma once

#include "datagate/services/alsqueryoperation.h"
#include "datagate/services/localservicehost.h"
#include "datagate/services/readserviceitem.h"
#include "datagate/services/serverfolders.h"
#include "tests/support/messagetabledb.h"
#include "tests/support/servicecall.h"
#include "tests/support/tempenv.h"

namespace qn::test {

// The local services as datagate runs them in direct file mode, on a fresh server root, with
// the message table in "ALL:\email\inbox\".
struct TLocalServiceFixture {
    static QString Inbox() { return QStringLiteral("ALL:\\email\\inbox\\"); }
    static QString Table() { return QStringLiteral("msgsys_g001"); }

    // Members are built in declaration order, so env and folders exist before Environment reads
    // folders for host, and host exists before operation.
    explicit TLocalServiceFixture(const IClock* clock = nullptr)
        : host(Environment(folders, clock)), operation(host)
    {
        TAdsConnection connection;
        connection.SetConnectPath(InboxFolder());
        connection.Connect();
        CreateMessageTable(connection, Table());
    }

    QString InboxFolder() const { return folders.MapServerPath(Inbox(), true); }

    // One call through the bridge; answer gets the answer item unpacked.
    TServiceCallResult Call(TServiceStream& item, TServiceStream* answer = nullptr)
    {
        // The item goes through RawItem and ReadServiceItem before Execute, so the operation gets
        // it in read-back form; answer is filled only when one is passed.
        TServiceCallResult result = operation.Execute(ReadServiceItem(RawItem(item)));
        if (answer)
            *answer = ReadServiceItem(result.AnswerItem);
        return result;
    }
    TServiceCallResult Sql(const QString& function, const QString& element0,
                           std::initializer_list<std::pair<const char*, QString>> values = {},
                           TServiceStream* answer = nullptr)
    {
        TServiceStream item = ServiceCall(QStringLiteral("KBMMW_SQLSERVICE"), function, element0, Inbox(), values, Table());
        return Call(item, answer);
    }

    static TServiceEnvironment Environment(const TServerFolders& folders, const IClock* clock)
    {
        TServiceEnvironment environment = TServiceEnvironment::ForFolders(folders);
        environment.clock = clock;
        // Retries do not sleep, so a test that hits a retry path does not wait.
        environment.retry.sleep = [](std::chrono::milliseconds) {};
        return environment;
    }

    TempEnv env;
    TServerFolders folders;
    TLocalServiceHost host;
    TALSQueryOperation operation;
};

} // namespace qn::test
