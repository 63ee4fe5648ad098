// Uploads through TRemoteFile to a real datagate started by a real connection.
#include "foundation/files/folders.h"
#include "tests/support/tempenv.h"
#include "dataclient/initconnection.h"
#include "dataclient/io.h"
#include "dataclient/remotefile.h"
#include "ipc/sessionid.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace qn;
using namespace Qt::StringLiterals;

namespace {

// The wait in milliseconds passed into the connection options built below.
constexpr int kWaitMs = 10000;

// Each call builds options with a new session id, kWaitMs and "datagate" as the program name; the
// last member is a callback that does nothing.
TIOOptions QuietOptions()
{
    return TIOOptions {SessionId::NewId(), kWaitMs, 0, 5000, QStringLiteral("datagate"), [] {}};
}

// The entries left in the suite's temp folder.
QStringList TempLeftovers()
{
    // Hidden entries are listed too, without "." and "..", so any folder or file an upload leaves
    // behind makes the comparison with an empty list fail.
    return QDir(GetTempFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// A file that is missing or can't be opened reads as "<missing>", so a comparison with the note
// fails with a readable value and never matches an empty array.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(RemoteFileUpload, StoresTheFileOrSaysWhyAndNeverLeavesATempFolder)
{
    test::TempEnv env;
    TIO io(QuietOptions());
    // The lookup callback answers every request with the fallback it is handed.
    ASSERT_TRUE(InitConnection(io, false, true, {}, [](const QString&, const QByteArray& fallback) { return fallback; }));
    ASSERT_TRUE(io.IsConnected());
    // Stored uploads for the "ALL:" root land below this folder; each case's storedAt is appended
    // to it.
    const QString serverRoot = env.path(QStringLiteral("documents/QN-ServerRoot/default/All/"));

    // The bytes run through 0 to 250 by (i * 37) mod 251, so a copy that drops, reorders or
    // truncates bytes does not compare equal.
    QByteArray note(200003, '\0');
    for (qsizetype i = 0; i < note.size(); ++i)
        note[i] = char((i * 37) % 251);
    const struct {
        const char* name;
        QString fileName;
        QString remoteRoot;
        bool stored;
        QString storedAt; // below the server's "All" folder
        QString error;    // the beginning of the error text
    } cases[] = {
        {"call note", u"Anruf 1.eml"_s, u"ALL:Mails\\2026\\12\\"_s, true, u"Mails/2026/12/Anruf 1.eml"_s, {}},
        {"root without backslash", u"Anruf 2.eml"_s, u"ALL:Mails"_s, true, u"Mails/Anruf 2.eml"_s, {}},
        {"hidden file name", u".Anruf.eml"_s, u"ALL:Mails\\"_s, true, u"Mails/.Anruf.eml"_s, {}},
        {"remote root leaving the server root", u"Anruf 3.eml"_s, u"ALL:..\\..\\..\\"_s, false, {}, u"Zugriff verweigert"_s},
        {"file name with a folder", u"../Anruf.eml"_s, u"ALL:Mails\\"_s, false, {}, u"Ungültiger Dateiname"_s},
        {"empty file name", QString(), u"ALL:Mails\\"_s, false, {}, u"Ungültiger Dateiname"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh TRemoteFile per case, so no LastError carries over from the case before.
        TRemoteFile file(&io);
        EXPECT_EQ(file.Upload(note, c.fileName, c.remoteRoot), c.stored);
        if (c.stored) {
            EXPECT_EQ(file.LastError(), QString());
            EXPECT_EQ(ReadAll(serverRoot + c.storedAt), note);
        } else {
            EXPECT_FALSE(file.LastError().isEmpty());
            // Only the beginning of the error text is fixed; the whole text is printed when it
            // does not match.
            EXPECT_TRUE(file.LastError().startsWith(c.error)) << file.LastError().toStdString();
        }
        // Checked after every case, the failing ones included.
        EXPECT_EQ(TempLeftovers(), QStringList());
    }
    // The case that tried to leave the server root wrote nothing at the top of the test
    // environment either.
    EXPECT_FALSE(QFile::exists(env.path(QStringLiteral("Anruf 3.eml"))));

    // From a stream, as the caller holds the note.
    TRemoteFile stream(&io);
    // The same object is both the data source and the uploader: the bytes written to it are what
    // Upload sends.
    stream.Write(QByteArrayView("From: 0301234567\r\n\r\n"));
    EXPECT_TRUE(stream.Upload(stream, u"Stream.eml"_s, u"ALL:Mails\\"_s));
    EXPECT_EQ(ReadAll(serverRoot + u"Mails/Stream.eml"_s), "From: 0301234567\r\n\r\n");

    // Ends the connector that InitConnection started, before the environment goes away.
    io.SendStopConnector();
}

TEST(RemoteFileUpload, WithoutAConnectionNothingIsSent)
{
    test::TempEnv env;
    TIO io(QuietOptions()); // never opened
    TRemoteFile file(&io);
    // Open is never called, so Upload and then SendFileRequest both fail with the same error and
    // leave no temp entry.
    EXPECT_FALSE(file.Upload(QByteArrayView("note"), u"Anruf.eml"_s, u"ALL:Mails\\"_s));
    EXPECT_EQ(file.LastError(), u"Verbindung nicht geöffnet"_s);
    EXPECT_EQ(TempLeftovers(), QStringList());
    EXPECT_FALSE(file.SendFileRequest(31, u"Anruf.eml"_s, u"ALL:Mails\\"_s, env.root()));
    EXPECT_EQ(file.LastError(), u"Verbindung nicht geöffnet"_s);
}
