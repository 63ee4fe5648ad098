/*
 * Checks that a request whose data part is one byte over kMaxServiceStreamSize becomes a single
 * error text and not an exception, on both the ExecuteSync and PostRequest paths, and that the
 * service never receives a call.
 */
#include "dataclient/loader.h"

#include "tests/support/fakesqlservice.h"
#include "wire/ebadstream.h"
#include "ipc/threadstrings.h"

#include <gtest/gtest.h>

using namespace qn;
using namespace qn::test;

// A request over the container limit is an error text for whoever sends it, never an
// exception out of the call, and nothing goes out.
TEST(Loader, OversizedRequestIsAnErrorTextNotAnException)
{
    TFakeConnection connection({{QStringLiteral("ID"), ftAutoInc, 0}});
    ASSERT_TRUE(connection.started);
    for (const bool sync : {true, false}) {
        SCOPED_TRACE(sync ? "ExecuteSync" : "PostRequest");
        // TLastError is one shared instance, so it is cleared for each path; the count of 1 then
        // belongs to that path alone.
        TLastError::Instance().Clear();
        TLoader loader(connection.io);
        TServiceStream& item = loader.AddRequest();
        item.GetPart(TServiceStream::DataPart) = QByteArray(kMaxServiceStreamSize + 1, 'x');
        if (sync) {
            TQueryResult result;
            // Starts at true, so the false checked below can only come from ExecuteSync's own
            // return.
            bool answered = true;
            EXPECT_NO_THROW(answered = ExecuteSync(loader, 1000, result));
            EXPECT_FALSE(answered);
            EXPECT_TRUE(result.Info.Error.startsWith(u"Anfrage nicht gesendet")) << result.Info.Error.toStdString();
        } else {
            EXPECT_NO_THROW(loader.PostRequest(false));
        }
        ASSERT_EQ(TLastError::Instance().Count(), 1);
        EXPECT_TRUE(TLastError::Instance().Lines().at(0).startsWith(u"Anfrage nicht gesendet"));
    }
    // Checked once after both paths, so neither of them may have sent anything.
    EXPECT_TRUE(connection.service.Calls().isEmpty());
}
