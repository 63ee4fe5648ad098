/*
 * Runs table creation and document numbering through the local service host, just as a client
 * would. A table is created by a service call and gets one row written outside the services. Two
 * number calls must then return consecutive numbers, and a call on a missing table must return an
 * error that names the table.
 */
#include "datagate/engine/adstable.h"
#include "datagate/services/numberservice.h"
#include "foundation/text/datetime.h"
#include "foundation/text/floatformat.h"
#include "tests/support/localservicefixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

// Table creation and document numbers as datagate runs them: through the host, its pool and
// the bridge of direct file mode.
TEST(NumberService, CreatesATableAndNumbersItsRowsThroughTheHost)
{
    test::TLocalServiceFixture services;
    TStructList structure;
    structure << TStruct{u"ID"_s, ftAutoInc, 0, 2, 0} << TStruct{u"DOCNO"_s, ftString, 0, 1, 30};
    TServiceStream create = test::ServiceCall(u"KBMMW_CREATETABLESERVICE"_s, u"CANCREATE"_s, u"Belege"_s,
                                              u"ALL:\\Daten\\"_s, {}, u"Belege"_s);
    create.Structure() = structure;
    TServiceCallResult created = services.Call(create);
    EXPECT_EQ(created.Status, u"Tabelle Belege wurde erzeugt"_s);
    EXPECT_EQ(created.Error.value_or(QString()), QString());

    {
        // Writes one empty row into Belege through a connection of its own on the mapped folder,
        // outside the host; the table and connection objects end with this block, before any
        // number call.
        TAdsConnection connection;
        connection.SetConnectPath(services.folders.MapServerPath(u"ALL:\\Daten\\"_s, true));
        TAdsTable table(&connection);
        connection.Connect();
        table.SetTableName(u"Belege"_s);
        table.Open();
        table.Insert();
        table.Post();
    }

    // The date goes over the wire as float text of 13 Dec 2026, which is why the expected numbers
    // start with "2026-12".
    const QString date = FloatToStr(EncodeDate(2026, 12, 13));
    // Two calls in a row on the same range: each answer must be one higher than the one before it.
    for (const char* expected : {"2026-12-00002", "2026-12-00003"}) {
        TServiceStream call = test::ServiceCall(TNumberService::ServiceName(), u"GETDOCNUM"_s, u"Belege"_s,
                                                u"ALL:\\Daten\\"_s,
                                                {{"NumAutoInc", u"1"_s}, {"NumFieldName", u"DOCNO"_s},
                                                 {"NumRange", u"1"_s}, {"NumDate", date}},
                                                u"Belege"_s);
        TServiceStream answer;
        const TServiceCallResult result = services.Call(call, &answer);
        EXPECT_EQ(result.Status, u"Eine Nummer erzeugt"_s);
        // The drawn number comes back under NumAutoInc in the answer's values, not as the status.
        EXPECT_EQ(answer.Values().Values(u"NumAutoInc"_s), QString::fromLatin1(expected));
        // One instance per service and table, the older first.
        EXPECT_EQ(result.ServiceInfo.value_or(QString()).count(u"\r\n"_s), 1);
    }
    // A target table that does not exist answers in the error element only, and the message names
    // the table.
    TServiceStream unknown = test::ServiceCall(TNumberService::ServiceName(), u"GETDOCNUM"_s, u"Fehlt"_s,
                                               u"ALL:\\Daten\\"_s, {{"NumAutoInc", u"1"_s}}, u"Fehlt"_s);
    EXPECT_EQ(services.Call(unknown).Error, u"Error: Tabelle nicht gefunden: Fehlt"_s);
}

} // namespace
} // namespace qn
