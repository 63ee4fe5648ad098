/*
 * Tests TRequestDispatcher through ProcessRequestStorage in a temporary environment of server
 * folders. It uses a fake host and the remote connector that is not available. The fixture builds
 * request containers from service calls and from file requests, which carry their function number
 * as service name. It serializes each request and runs it with request id 7, in direct mode unless
 * told otherwise, and the tests then load the answer container back. The cases cover the order of
 * answer items and texts, malformed input, upload and download round trips with syncs, confinement
 * of remote and client paths, listing, and the remote path.
 */
#include "datagate/requestdispatcher.h"

#include "tests/support/syncrecorder.h"
#include "tests/support/tempenv.h"
#include "tests/support/unnamedfiles.h"
#include "tests/support/waituntil.h"
#include "wire/ebadstream.h"
#include "wire/servicestreamstorage.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace qn;

namespace {

// A service host that answers "ECHO" calls and fails on "BOOM".
class FakeHost : public IServiceHost {
public:
    // BOOM throws so that the dispatcher's exception path runs. Any name but ECHO is passed to
    // TNoServiceHost, whose error the unknown-service case expects.
    TServiceCallResult Execute(const TServiceStream& item) override
    {
        if (item.Message().ServiceName == u"BOOM")
            throw std::runtime_error("host failed");
        if (item.Message().ServiceName != u"ECHO")
            return TNoServiceHost().Execute(item);
        TServiceStream answer;
        answer.SetServiceName(item.Message().ServiceName);
        answer.Values().SetValue(QStringLiteral("Echo"), item.Values().Values(QStringLiteral("Text")));
        answer.PackParts({});
        TServiceCallResult result;
        answer.WritePartsToStream(result.AnswerItem);
        // Status carries the text, so a test can tell which item set it last.
        result.Status = QStringLiteral("OK ") + item.Values().Values(QStringLiteral("Text"));
        result.Error = QString();
        result.ServiceInfo = QStringLiteral("Service: <b>ECHO");
        return result;
    }
};

struct Fixture {
    test::TempEnv env;
    TServerFolders folders;
    FakeHost host;
    TNoRemoteConnector remote;
    // Declared last so that it is built after the folders, host and remote it refers to; members
    // are initialized in declaration order.
    TRequestDispatcher dispatcher {folders, host, remote};

    QByteArray run(const TServiceStreamStorage& request, TInfoData& info, bool direct = true)
    {
        QByteArray bytes;
        request.SaveToStream(bytes);
        // Request id 7 is passed on only to the remote connector's file requests, so in direct
        // mode it has no effect.
        return dispatcher.ProcessRequestStorage(direct, 7, bytes, info);
    }
    static TServiceStream& call(TServiceStreamStorage& request, const QString& service, const QString& text = {})
    {
        TServiceStream& item = request.AddItem();
        item.SetServiceName(service);
        // Sets both the service name part, which the dispatcher reads as function id, and the
        // message's service name, which RunLocal and the host compare.
        item.Message().ServiceName = service;
        item.Values().SetValue(QStringLiteral("Text"), text);
        item.PackParts({});
        return item;
    }
    static TServiceStream& file(TServiceStreamStorage& request, int function,
                                std::initializer_list<std::pair<const char*, QString>> values)
    {
        TServiceStream& item = request.AddItem();
        // The number as text is the function id; FunctionNumber turns "30" back into 30.
        item.SetServiceName(QString::number(function));
        for (const auto& [name, value] : values)
            item.Values().SetValue(QString::fromLatin1(name), value);
        item.PackParts({});
        return item;
    }
};

void Load(TServiceStreamStorage& answer, const QByteArray& bytes)
{
    answer.LoadFromBuffer(bytes);
}

} // namespace

TEST(RequestDispatcher, EachItemAnswersAndTheLastTextsWin)
{
    Fixture f;
    TServiceStreamStorage request;
    request.Header().Add(QStringLiteral("Session=1"));
    Fixture::call(request, QStringLiteral("ECHO"), QStringLiteral("eins"));
    // A List item in the middle sets neither Status nor ServiceInfo, so the texts of the last ECHO
    // remain.
    Fixture::file(request, TRequestDispatcher::List, {{"RemoteRoot", QStringLiteral("ALL:")}});
    Fixture::call(request, QStringLiteral("ECHO"), QStringLiteral("zwei"));
    TInfoData info;
    TServiceStreamStorage answer;
    Load(answer, f.run(request, info));
    ASSERT_EQ(answer.GetCount(), 3);
    // The answer header is a copy of the request header.
    EXPECT_EQ(answer.Header().Text(), request.Header().Text());
    EXPECT_EQ(answer.GetItem(0).Values().Values(QStringLiteral("Echo")), u"eins");
    EXPECT_EQ(answer.GetItem(2).Values().Values(QStringLiteral("Echo")), u"zwei");
    // Set by the third item, the last one that set it.
    EXPECT_EQ(info.Status, u"OK zwei");
    EXPECT_EQ(info.Error, QString());
    EXPECT_EQ(info.ServiceInfo, u"Service: <b>ECHO");
}

TEST(RequestDispatcher, BadInputComesBackAsErrorText)
{
    Fixture f;
    // One byte over 5 MiB, since 5 × 1048576 = 5242880; reading refuses it and names the size in
    // the error.
    const QByteArray oversized(5242881, '\0');
    QByteArray corrupt;
    {
        TServiceStreamStorage request;
        Fixture::call(request, QStringLiteral("ECHO"), QStringLiteral("x"));
        request.SaveToStream(corrupt);
        corrupt[11] = '\x7f'; // part 0 claims more bytes than follow
    }
    TServiceStreamStorage unknown;
    // Reaches the fake host and then TNoServiceHost, which gives an error but still leaves one
    // answer item.
    Fixture::call(unknown, QStringLiteral("KBMMW_NOSUCHSERVICE"));
    QByteArray unknownBytes;
    unknown.SaveToStream(unknownBytes);
    TServiceStreamStorage failing;
    Fixture::call(failing, QStringLiteral("ECHO"), QStringLiteral("vorher"));
    // BOOM throws in the middle: its empty answer item already exists, which makes two items, and
    // the third item never runs.
    Fixture::call(failing, QStringLiteral("BOOM"));
    Fixture::call(failing, QStringLiteral("ECHO"), QStringLiteral("nachher"));
    QByteArray failingBytes;
    failing.SaveToStream(failingBytes);

    const struct {
        const char* name;
        QByteArray bytes;
        const char* error;
        int items;
    } cases[] = {
        {"oversized", oversized, "Daten beschädigt: Falsche Größe=5.242.881", 0},
        {"corrupt", corrupt, "Daten beschädigt", 0},
        {"unknown service", unknownBytes, "Unbekannter Dienst: \"KBMMW_NOSUCHSERVICE\"", 1},
        {"handler fails", failingBytes, "host failed", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TInfoData info;
        const QByteArray bytes = f.dispatcher.ProcessRequestStorage(true, 1, c.bytes, info);
        // Only the start is compared, because the messages may carry more text.
        EXPECT_TRUE(info.Error.startsWith(QString::fromUtf8(c.error))) << info.Error.toStdString();
        TServiceStreamStorage answer;
        Load(answer, bytes);
        EXPECT_EQ(answer.GetCount(), c.items);
    }
}

TEST(RequestDispatcher, UploadDownloadRoundTripWithFivePartAnswers)
{
    Fixture f;
    const QString local = f.env.path(QStringLiteral("client/"));
    QDir().mkpath(local);
    // A varying 200000-byte pattern, so the comparisons at the end catch lost, wrong or reordered
    // bytes.
    QByteArray content(200000, '\0');
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 7 % 251);
    QFile source(local + QStringLiteral("note.eml"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write(content);
    source.close();

    const QString back = f.env.path(QStringLiteral("back/"));
    TServiceStreamStorage request;
    // The upload names the remote folder without a trailing backslash and the download names it
    // with one; both must address the same file.
    Fixture::file(request, TRequestDispatcher::Upload, {{"LocalRoot", local}, {"LocalFileName", QStringLiteral("note.eml")},
                                                        {"RemoteRoot", QStringLiteral("MDT:Mails\\2026")}});
    Fixture::file(request, TRequestDispatcher::Download, {{"LocalRoot", back}, {"LocalFileName", QStringLiteral("note.eml")},
                                                          {"RemoteRoot", QStringLiteral("MDT:Mails\\2026\\")}});
    // An ECHO after the two transfers shows that the loop goes on past file items.
    Fixture::call(request, QStringLiteral("ECHO"), QStringLiteral("danach"));
    TInfoData info;
    TServiceStreamStorage answer;
    // The recorder is set up before the run so that it sees each sync the upload makes.
    test::TSyncRecorder syncs;
    Load(answer, f.run(request, info));
    EXPECT_EQ(info.Error, QString());
    ASSERT_EQ(answer.GetCount(), 3); // readable behind the two transfer items
    // The stored copy's name outlives a crash, and so do those of the folders made for it (their
    // syncs run beside the copy's, in no fixed order, all before the answer).
    const QString mails = f.folders.MandantRoot() + QStringLiteral("Mails");
    const QStringList namedFolders = {mails + QStringLiteral("/2026"), mails, f.folders.MandantRoot()};
    const QStringList synced = syncs.Synced();
    for (const QString& path : namedFolders)
        EXPECT_TRUE(synced.contains(test::TSyncRecorder::Canonical(path)))
            << path.toStdString() << " not synced: " << synced.join(u' ').toStdString();
    EXPECT_EQ(answer.GetItem(2).Values().Values(QStringLiteral("Echo")), u"danach");

    // The stored copy is what the upload produced, and the copy under back/ is what the download
    // produced.
    QFile stored(f.folders.MandantRoot() + QStringLiteral("Mails/2026/note.eml"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), content);
    QFile copied(back + QStringLiteral("note.eml"));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), content);
}

TEST(RequestDispatcher, FileRequestsLeavingTheRootAreRefused)
{
    Fixture f;
    const QString local = f.env.path(QStringLiteral("client/"));
    QDir().mkpath(local);
    QFile(local + QStringLiteral("x.txt")).open(QIODevice::WriteOnly);
    // A link inside the ALL: root that points back out to the client folder.
    QFile::link(f.env.path(QStringLiteral("client")), f.folders.AllUsersRoot() + QStringLiteral("link"));
    const QString outside = f.env.path(QStringLiteral("outside"));
    // Each case leaves the root in another way: parent steps in the name or in the root, an
    // absolute root or name, a link, a list through a link, or no root at all. Each must end with
    // an error and one answer item without data.
    const struct {
        const char* name;
        int function;
        QString remoteRoot;
        QString fileName;
    } cases[] = {
        {"dotdot in the name", TRequestDispatcher::Upload, QStringLiteral("ALL:"), QStringLiteral("..\\..\\x.txt")},
        {"dotdot in the root", TRequestDispatcher::Upload, QStringLiteral("ALL:..\\..\\..\\outside"), QStringLiteral("x.txt")},
        {"absolute root", TRequestDispatcher::Upload, outside, QStringLiteral("x.txt")},
        {"absolute name", TRequestDispatcher::Download, QStringLiteral("ALL:"), QStringLiteral("/etc/hostname")},
        {"through a link", TRequestDispatcher::Download, QStringLiteral("ALL:link"), QStringLiteral("x.txt")},
        {"no root", TRequestDispatcher::Download, QString(), QStringLiteral("x.txt")},
        {"list through a link", TRequestDispatcher::List, QStringLiteral("ALL:link"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TServiceStreamStorage request;
        Fixture::file(request, c.function, {{"LocalRoot", local}, {"LocalFileName", c.fileName}, {"RemoteRoot", c.remoteRoot}});
        TInfoData info;
        TServiceStreamStorage answer;
        Load(answer, f.run(request, info));
        EXPECT_FALSE(info.Error.isEmpty());
        EXPECT_EQ(answer.GetCount(), 1);
        EXPECT_TRUE(answer.GetItem(0).GetPart(TServiceStream::DataPart).isEmpty());
    }
    // No upload target outside the root came into being.
    EXPECT_FALSE(QFile::exists(outside));
    EXPECT_FALSE(QFile::exists(f.env.path(QStringLiteral("x.txt"))));
}

// The client's file is confined to its folder as that folder is named, links included; a
// folder that is not there yet is made and then confined to as well.
TEST(RequestDispatcher, ClientFilesStayInsideTheirFolder)
{
    Fixture f;
    const QString client = f.env.path(QStringLiteral("client"));
    QDir().mkpath(client + QStringLiteral("/sub"));
    QDir().mkpath(f.env.path(QStringLiteral("outside")));
    for (const char* name : {"client/note.eml", "client/sub/inner.eml", "outside/secret.eml"}) {
        QFile file(f.env.path(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name);
    }
    // "named" links to the client folder, inner.eml links to a file inside it, and secret.eml
    // links to a file outside it.
    ASSERT_TRUE(QFile::link(client, f.env.path(QStringLiteral("named"))));
    ASSERT_TRUE(QFile::link(client + QStringLiteral("/sub/inner.eml"), client + QStringLiteral("/inner.eml")));
    ASSERT_TRUE(QFile::link(f.env.path(QStringLiteral("outside/secret.eml")), client + QStringLiteral("/secret.eml")));
    // done says whether the call must succeed; for uploads it also says whether the file arrives
    // under Notes.
    const struct {
        const char* name;
        int function;
        QString localRoot;
        QString fileName;
        bool done;
    } cases[] = {
        {"folder named through a link", TRequestDispatcher::Upload, f.env.path(QStringLiteral("named/")), QStringLiteral("note.eml"), true},
        {"file linked inside its folder", TRequestDispatcher::Upload, client + u'/', QStringLiteral("inner.eml"), true},
        {"file linked outside its folder", TRequestDispatcher::Upload, client + u'/', QStringLiteral("secret.eml"), false},
        {"same through a linked folder", TRequestDispatcher::Upload, f.env.path(QStringLiteral("named/")), QStringLiteral("secret.eml"), false},
        {"name leaving the folder", TRequestDispatcher::Upload, client + QStringLiteral("/sub/"), QStringLiteral("..\\note.eml"), false},
        {"download into a new folder", TRequestDispatcher::Download, f.env.path(QStringLiteral("fresh/day/")), QStringLiteral("note.eml"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TServiceStreamStorage request;
        Fixture::file(request, c.function, {{"LocalRoot", c.localRoot}, {"LocalFileName", c.fileName},
                                            {"RemoteRoot", QStringLiteral("ALL:Notes\\")}});
        TInfoData info;
        TServiceStreamStorage answer;
        Load(answer, f.run(request, info));
        EXPECT_EQ(info.Error.isEmpty(), c.done) << info.Error.toStdString();
        // Only uploads leave a file under the remote root to check; the download is checked after
        // the loop.
        if (c.function == TRequestDispatcher::Upload) {
            EXPECT_EQ(QFile::exists(f.folders.AllUsersRoot() + QStringLiteral("Notes/") + c.fileName), c.done);
        }
    }
    // The download case created fresh/day and fetched the note uploaded by the first case, whose
    // content is its source path.
    QFile fresh(f.env.path(QStringLiteral("fresh/day/note.eml")));
    ASSERT_TRUE(fresh.open(QIODevice::ReadOnly));
    EXPECT_EQ(fresh.readAll(), QByteArray("client/note.eml"));
}

TEST(RequestDispatcher, ListCollectsAndRefusesDeleteAndRename)
{
    Fixture f;
    const QString root = f.folders.AllUsersRoot() + QStringLiteral("Liste/");
    // Six files: a.txt, b.txt and c.dat at the top, two in sub, one in sub/deep. Only a.txt and
    // b.txt match *.txt at the top level.
    for (const char* name : {"a.txt", "b.txt", "c.dat", "sub/d.txt", "sub/e.txt", "sub/deep/f.txt"}) {
        const QString path = root + QString::fromLatin1(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile(path).open(QIODevice::WriteOnly);
    }
    // With recursion, subfolders come before a folder's own files and deeper ones first, so
    // MaxFiles 3 stops inside sub. A leading backslash in SubRoot still lands below the root.
    // AFileName makes the request a delete or a rename, which is refused with an empty list.
    const struct {
        const char* name;
        std::initializer_list<std::pair<const char*, QString>> values;
        QStringList expected; // below root
        const char* error;
    } cases[] = {
        {"mask, no recursion", {{"Mask", QStringLiteral("*.txt")}}, {QStringLiteral("a.txt"), QStringLiteral("b.txt")}, nullptr},
        {"recursion, subfolders first, at most 3",
         {{"Recurse", QStringLiteral("1")}, {"MaxFiles", QStringLiteral("3")}},
         {QStringLiteral("sub/deep/f.txt"), QStringLiteral("sub/d.txt"), QStringLiteral("sub/e.txt")}, nullptr},
        {"sub root with a leading slash", {{"SubRoot", QStringLiteral("\\sub")}}, {QStringLiteral("sub/d.txt"), QStringLiteral("sub/e.txt")}, nullptr},
        {"delete", {{"AFileName", QStringLiteral("a.txt")}}, {}, "Löschen und Umbenennen"},
        {"rename", {{"AFileName", QStringLiteral("a.txt")}, {"NewFileName", QStringLiteral("z.txt")}}, {}, "Löschen und Umbenennen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TServiceStreamStorage request;
        TServiceStream& item = Fixture::file(request, TRequestDispatcher::List, {{"RemoteRoot", QStringLiteral("ALL:Liste")}});
        for (const auto& [name, value] : c.values)
            item.Values().SetValue(QString::fromLatin1(name), value);
        // Packed again because values were set after Fixture::file had packed the item.
        item.PackParts({});
        TInfoData info;
        TServiceStreamStorage answer;
        Load(answer, f.run(request, info));
        ASSERT_EQ(answer.GetCount(), 1);
        QStringList expected;
        for (const QString& name : c.expected)
            expected << root + name;
        // The listing is the data part: full paths separated by CR LF.
        const QString listed = QString::fromLatin1(answer.GetItem(0).GetPart(TServiceStream::DataPart));
        EXPECT_EQ(listed.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), expected);
        if (c.error)
            EXPECT_TRUE(info.Error.startsWith(QString::fromUtf8(c.error))) << info.Error.toStdString();
        else
            EXPECT_EQ(info.Error, QString());
    }
    // The refused delete and rename changed nothing.
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("a.txt")));
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("z.txt")));
}

TEST(RequestDispatcher, WithoutDirectFileModeTheRemoteConnectorAnswers)
{
    Fixture f;
    TServiceStreamStorage request;
    Fixture::call(request, QStringLiteral("ECHO"), QStringLiteral("x"));
    TInfoData info;
    TServiceStreamStorage answer;
    // With direct mode off, the item goes to TNoRemoteConnector, whose unavailable text becomes
    // Error; the answer still holds one item.
    Load(answer, f.run(request, info, false));
    EXPECT_EQ(answer.GetCount(), 1);
    EXPECT_EQ(info.Error, TNoRemoteConnector::UnavailableText());
}

TEST(RequestDispatcher, UploadsIntoFilesMadeAheadReplaceAndLeaveOnlyTheCopies)
{
    Fixture f;
    const QString local = f.env.path(QStringLiteral("client/"));
    QDir().mkpath(local);
    const QString remote = f.folders.MandantRoot() + QStringLiteral("Mails/2026");
    // a.eml is uploaded twice, the second time longer, to show that a replacement keeps no bytes
    // of the first.
    const std::pair<const char*, QByteArray> uploads[] = {{"a.eml", "first"}, {"a.eml", "second, longer"}, {"b.eml", "other"}};
    for (const auto& [name, content] : uploads) {
        QFile source(local + QString::fromLatin1(name));
        ASSERT_TRUE(source.open(QIODevice::WriteOnly | QIODevice::Truncate));
        source.write(content);
        source.close();
        TServiceStreamStorage request;
        Fixture::file(request, TRequestDispatcher::Upload, {{"LocalRoot", local}, {"LocalFileName", QString::fromLatin1(name)},
                                                            {"RemoteRoot", QStringLiteral("MDT:Mails\\2026")}});
        TInfoData info;
        f.run(request, info);
        EXPECT_EQ(info.Error, QString());
        QFile stored(remote + u'/' + QString::fromLatin1(name));
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        EXPECT_EQ(stored.readAll(), content);
        // Waits up to 10000 ms for an unnamed file held in the folder, the file made ahead for a
        // later upload.
        ASSERT_TRUE(test::WaitUntil([&] { return test::UnnamedFilesHeldIn(remote) > 0; }, 10000)) << "no file made ahead";
    }
    // After all uploads the folder lists only the two copies; the files made ahead leave no named
    // entry behind.
    EXPECT_EQ(QDir(remote).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("a.eml"), QStringLiteral("b.eml")}));
}
