/*
 * Tests the lookup job against a local stub server, and the text helpers on their own. RunLookup
 * runs a job synchronously with no owner, so nothing is posted and the results are read back with
 * GetResult. The stub sends a fixed raw HTTP answer and records the request. This lets the tests
 * check the address sent, the Connection header, HTTP errors, a time-out and the case where no
 * host is set.
 */
#include "linehub/jobs/inetqueuedjob.h"

#include "linehub/jobs/adressa.h"
#include "linehub/testing/directorystub.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace qn {
namespace {

using test::TDirectoryStub;

// A complete HTTP/1.0 200 answer whose Content-Length matches the body.
QByteArray Ok(const QByteArray& body)
{
    return "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\n\r\n" + body;
}

// Nine quoted items. The name is the sixth, the postcode the fourth, the town the fifth, and the
// street and house number the seventh and eighth, as the expected names below show.
QByteArray EntryLine(const QByteArray& name)
{
    return "x getItemData('1', '2', '3', '10115', 'Berlin', '" + name + "', 'Hauptstr.', '5', '9')\n";
}

// With a null owner, Execute runs on this thread and posts nothing. The job is returned so its
// results can be read.
std::unique_ptr<TInetQueuedJob> RunLookup(const QString& host, const QString& number, int timeoutMs = 2000)
{
    TInetLookupSettings settings;
    settings.host = host;
    settings.timeoutMs = timeoutMs;
    auto job = std::make_unique<TInetQueuedJob>(nullptr, settings);
    job->SetParam(QStringLiteral("Number"), number);
    job->Execute();
    return job;
}

TEST(InetQueuedJob, ComposesTheNameFromTheDirectoryPage)
{
    // The cases cover both escape forms and a comma that splits a name from a company. The company
    // comes first, the name is turned round and double blanks are collapsed. A page without an
    // entry line gives no name.
    const struct {
        QByteArray page;
        QString callerName;
    } cases[] = {
        {EntryLine("M%FCller Hans"), QStringLiteral("Müller Hans\r\nHauptstr. 5\r\n10115 Berlin")},
        {EntryLine("M%u00FCller Hans , Acme  GmbH"),
         QStringLiteral("Acme GmbH\r\nHans Müller\r\nHauptstr. 5\r\n10115 Berlin")},
        {"<html>nothing here</html>\n", QString()},
        // Markup and quotes in an answer stay text for the caller to escape.
        {EntryLine("%3Cscript%3E %22x%22"), QStringLiteral("<script> \"x\"\r\nHauptstr. 5\r\n10115 Berlin")},
    };
    for (const auto& c : cases) {
        TDirectoryStub stub(Ok(c.page));
        const auto job = RunLookup(stub.Host(), QStringLiteral("030 1234"));
        EXPECT_EQ(job->GetResult(QStringLiteral("CallerName")), c.callerName) << c.page.toStdString();
        // The default path and suffix frame the number, whose blank is dropped: "030 1234" is sent
        // as 0301234.
        EXPECT_TRUE(stub.Request().startsWith(
            "GET /Controller?context=4&form_name=search_inv&action=43&ph=0301234&page=5 HTTP/1.1\r\n"));
        EXPECT_TRUE(stub.Request().contains("Connection: close"));
    }
}

TEST(InetQueuedJob, FailuresGiveNoNameButAResult)
{
    // A 500 fails the transfer, so the name stays empty.
    TDirectoryStub failing("HTTP/1.0 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(RunLookup(failing.Host(), QStringLiteral("0301"))->GetResult(QStringLiteral("CallerName")), QString());

    // A 404 whose body holds a valid entry line must still give no name, because error answers are
    // never parsed.
    TDirectoryStub errorPage("HTTP/1.0 404 Not Found\r\n\r\n" + EntryLine("Fake Name"));
    EXPECT_EQ(RunLookup(errorPage.Host(), QStringLiteral("0301"))->GetResult(QStringLiteral("CallerName")), QString());

    // This stub never answers. With a 200 ms time-out, the lookup must give up well inside 2 s.
    TDirectoryStub slow(QByteArray(), true);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(RunLookup(slow.Host(), QStringLiteral("0301"), 200)->GetResult(QStringLiteral("CallerName")), QString());
    EXPECT_LT(timer.elapsed(), 2000);

    // Off unless a host is set: no request at all.
    EXPECT_EQ(RunLookup(QString(), QStringLiteral("0301"))->GetResult(QStringLiteral("CallerName")), QString());
}

TEST(InetQueuedJob, NumberKeepsOnlyNumberCharactersInTheUrl)
{
    // Every character but digits, +, * and # is dropped before encoding, so text with none of them
    // gives an empty number. +, * and # are percent-encoded.
    const std::pair<QString, QByteArray> cases[] = {
        {QStringLiteral("+49 (30) 1234-5"), "%2B493012345"},
        {QStringLiteral("030&ph=1#x"), "0301%23"},
        {QStringLiteral("'; DROP TABLE x; --\r\n"), ""},
        {QStringLiteral("*31#"), "%2A31%23"},
    };
    for (const auto& [number, encoded] : cases)
        EXPECT_EQ(TInetQueuedJob::NumberForUrl(number), encoded) << number.toStdString();
}

TEST(DirectoryText, UnescapesPercentForms)
{
    // %u and %U both take four hex digits, and a character outside Windows-1252 becomes "?". A
    // malformed escape turns into the character 0 and consumes its two characters; a trailing %
    // stays as it is.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("a%20b"), QStringLiteral("a b")},
        {QStringLiteral("%u00fc%U00DC"), QStringLiteral("üÜ")},
        {QStringLiteral("%u4E2D"), QStringLiteral("?")},
        {QStringLiteral("%zz!"), QString(QChar(0)) + QLatin1Char('!')},
        {QStringLiteral("100%"), QStringLiteral("100%")},
    };
    for (const auto& [text, plain] : cases)
        EXPECT_EQ(UnescapeDirectoryText(text), plain) << text.toStdString();
    // Only runs of blanks collapse. CR and LF are kept, so the single blanks on either side of the
    // line break survive.
    EXPECT_EQ(CollapseBlanks(QStringLiteral("a   b \r\n  c")), QStringLiteral("a b \r\n c"));
}

} // namespace
} // namespace qn
