/*
 * Tests the online directory lookup job against a local HTTP stub, along with the text helpers
 * that parse the directory page. TDirectoryStub listens on a loopback port the system picks and
 * serves one connection on its own thread. It records the request and then either answers or stays
 * silent. RunLookup points a TInetQueuedJob at the stub, executes it and hands it back, so the
 * test can read the result. The tests cover the composed caller name for several pages, the
 * request line sent, empty names on failure or time-out, how a number is filtered and encoded for
 * the URL, and how percent forms are unescaped.
 */
#include "linehub/inetqueuedjob.h"

#include "linehub/adressa.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace qn {
namespace {

// A one-connection HTTP stub on 127.0.0.1: answers with the given raw reply, or holds the
// connection open without answering until it is stopped.
class TDirectoryStub {
public:
    explicit TDirectoryStub(QByteArray reply, bool silent = false) : m_reply(std::move(reply)), m_silent(silent)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        // The port stays 0 in the zeroed address, so bind takes a free port; getsockname reads
        // back the one chosen.
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        // Network byte order back to host order, for Host().
        m_port = ntohs(address.sin_port);
        ::listen(m_socket, 1);
        // Serve runs on its own thread so that the job under test can connect from the test's
        // thread.
        m_thread = std::thread([this] { Serve(); });
    }
    ~TDirectoryStub()
    {
        // m_stop ends WaitReadable's loop within one 50 ms poll, so join returns even if no client
        // ever came.
        m_stop = true;
        m_thread.join();
        ::close(m_socket);
    }
    QString Host() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    // The bytes read up to the blank line that ends the headers, or up to where the client stopped
    // sending.
    QByteArray Request() const { return m_request; }

private:
    // True once fd has data to read; false when the tries run out or the stub is stopped.
    bool WaitReadable(int fd) const
    {
        for (int i = 0; i < 100 && !m_stop; ++i) { // at most about 5 s
            pollfd entry{fd, POLLIN, 0};
            if (::poll(&entry, 1, 50) > 0)
                return true;
        }
        return false;
    }
    void Serve()
    {
        if (!WaitReadable(m_socket))
            return;
        // Only one connection is accepted, so each stub serves a single lookup.
        const int client = ::accept(m_socket, nullptr, nullptr);
        char buffer[4096];
        // Reads until the header end arrives, the peer closes, or nothing comes in time; a request
        // body is never read.
        while (!m_request.contains("\r\n\r\n") && WaitReadable(client)) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            m_request.append(buffer, got);
        }
        // A silent stub holds the connection without answering, so the job has to give up by its
        // own timeout.
        if (m_silent)
            WaitReadable(client); // until the client gives up or the stub stops
        else
            ::send(client, m_reply.constData(), static_cast<size_t>(m_reply.size()), MSG_NOSIGNAL);
        ::close(client);
    }

    QByteArray m_reply;
    bool m_silent;
    int m_socket = -1;
    quint16 m_port = 0;
    QByteArray m_request;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

QByteArray Ok(const QByteArray& body)
{
    // Content-Length matches the body, so the client knows where the page ends.
    return "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\n\r\n" + body;
}

QByteArray EntryLine(const QByteArray& name)
{
    // Split by "', '", this gives nine items: postcode and town are the fourth and fifth, the name
    // the sixth, street and house number the seventh and eighth.
    return "x getItemData('1', '2', '3', '10115', 'Berlin', '" + name + "', 'Hauptstr.', '5', '9')\n";
}

std::unique_ptr<TInetQueuedJob> RunLookup(const QString& host, const QString& number, int timeoutMs = 2000)
{
    TInetLookupSettings settings;
    settings.host = host;
    settings.timeoutMs = timeoutMs;
    // No parent; the settings carry only the host and the timeout.
    auto job = std::make_unique<TInetQueuedJob>(nullptr, settings);
    // The number goes in as the Number parameter, and the name comes back under CallerName.
    job->SetParam(QStringLiteral("Number"), number);
    job->Execute();
    return job;
}

TEST(InetQueuedJob, ComposesTheNameFromTheDirectoryPage)
{
    // In the first case, %FC decodes through the code page, and the name equals the person's name,
    // so there is one name line. In the second, " , " splits off "Acme  GmbH", which differs from
    // the person, so the company line comes first, then first name and surname; the double blank
    // collapses to one. A page with no entry line gives an empty name.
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
    // A fresh stub for each case, since a stub serves one connection.
    for (const auto& c : cases) {
        TDirectoryStub stub(Ok(c.page));
        const auto job = RunLookup(stub.Host(), QStringLiteral("030 1234"));
        EXPECT_EQ(job->GetResult(QStringLiteral("CallerName")), c.callerName) << c.page.toStdString();
        // The blank in the number is dropped from ph=, and the request asks the server to close
        // the connection.
        EXPECT_TRUE(stub.Request().startsWith(
            "GET /Controller?context=4&form_name=search_inv&action=43&ph=0301234&page=5 HTTP/1.1\r\n"));
        EXPECT_TRUE(stub.Request().contains("Connection: close"));
    }
}

TEST(InetQueuedJob, FailuresGiveNoNameButAResult)
{
    // A 500 status gives no name.
    TDirectoryStub failing("HTTP/1.0 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(RunLookup(failing.Host(), QStringLiteral("0301"))->GetResult(QStringLiteral("CallerName")), QString());

    // A 404 whose body holds a valid entry line still gives no name.
    TDirectoryStub errorPage("HTTP/1.0 404 Not Found\r\n\r\n" + EntryLine("Fake Name"));
    EXPECT_EQ(RunLookup(errorPage.Host(), QStringLiteral("0301"))->GetResult(QStringLiteral("CallerName")), QString());

    // The silent stub never answers; with a 200 ms timeout the lookup must end well under 2 s.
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
    // Only digits, '+', '*' and '#' are kept, the last three percent-encoded; every other
    // character is dropped, so input with no digit or sign gives an empty string.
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
    // A %u form takes four hex digits and becomes '?' when the code page lacks it. A two-digit
    // form maps a byte through the code page, and bad hex reads as 0. A '%' too near the end stays
    // as it is.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("a%20b"), QStringLiteral("a b")},
        {QStringLiteral("%u00fc%U00DC"), QStringLiteral("üÜ")},
        {QStringLiteral("%u4E2D"), QStringLiteral("?")},
        {QStringLiteral("%zz!"), QString(QChar(0)) + QLatin1Char('!')},
        {QStringLiteral("100%"), QStringLiteral("100%")},
    };
    for (const auto& [text, plain] : cases)
        EXPECT_EQ(UnescapeDirectoryText(text), plain) << text.toStdString();
    // Only runs of spaces fold into one; CR and LF are kept and break a run.
    EXPECT_EQ(CollapseBlanks(QStringLiteral("a   b \r\n  c")), QStringLiteral("a b \r\n c"));
}

} // namespace
} // namespace qn
