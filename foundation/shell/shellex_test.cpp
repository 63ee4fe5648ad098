/*
 * Tests TShellOpener with a recording launcher in place of the system one. It covers which targets
 * are refused or queued and with what argument, the program taken from the choice file, the user
 * pick and how it is stored, failure reports from the worker, and how IsURLTarget classifies
 * targets. Each opener owns a one-worker pool, so WaitIdle must return before the launcher's calls
 * are read.
 */
#include "foundation/shell/shellex.h"

#include "foundation/shell/shelltarget.h"
#include "tests/support/recordinglauncher.h"
#include "tests/support/tempenv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using qn::test::RecordingLauncher;

// Each test gets its own environment and opener. The launcher is shared so the test can read the
// calls the worker made.
struct ShellFixture {
    qn::test::TempEnv env;
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
    qn::TShellOpener opener {launcher};

    QString Document(const QString& name, const QByteArray& content = "%PDF-1.4\n",
                     QFile::Permissions extra = {})
    {
        const QString path = env.path(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // Owner read and write, plus any extra permission, such as the execute bit for the script
        // case.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | extra);
        return path;
    }
    void WriteChoiceFile(const QByteArray& content)
    {
        // OpenFileExPath creates the PLUGINS folder, so the file can be opened for writing right
        // away.
        QFile file(qn::OpenFileExPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
};

// The start of an ELF executable, whatever its file name says.
QByteArray ElfHeader()
{
    QByteArray elf(64, '\0');
    elf.replace(0, 7, QByteArray("\x7f" "ELF\x02\x01\x01", 7));
    elf[16] = 2; // executable file
    elf[18] = 62;
    return elf;
}

TEST(ShellOpen, OpensOnlyWebMailAndDocumentTargetsEachAsOneArgument)
{
    ShellFixture f;
    const QString tricky = f.Document(QStringLiteral("-rf \"quoted\" $(x); name.txt"), "text");
    const QString report = f.Document(QStringLiteral("report.pdf"));
    struct {
        QString target;
        QString argument; // empty: refused
    } const cases[] = {
        {QStringLiteral("https://example.invalid/a?q=\"x y\"&z=-1"), QStringLiteral("https://example.invalid/a?q=\"x y\"&z=-1")},
        {QStringLiteral("HTTP://example.invalid"), QStringLiteral("HTTP://example.invalid")},
        {QStringLiteral("mailto:info@example.invalid"), QStringLiteral("mailto:info@example.invalid")},
        {QStringLiteral("www.example.invalid"), QStringLiteral("http://www.example.invalid")},
        {QStringLiteral("info@example.invalid"), QStringLiteral("mailto:info@example.invalid")},
        {tricky, tricky},
        {report, report},
        {f.Document(QStringLiteral("Rechnung@Kunde.pdf")), f.env.path(QStringLiteral("Rechnung@Kunde.pdf"))},
        {QStringLiteral("ftp://example.invalid/f"), {}},
        {QStringLiteral("news:comp.lang"), {}},
        {QStringLiteral("javascript:x@y"), {}},
        {QStringLiteral("file:///etc/passwd"), {}},
        {f.env.path(QStringLiteral("missing.pdf")), {}},
        {f.Document(QStringLiteral("tool"), "#!/bin/sh\n", QFile::ExeOwner), {}},
        {f.Document(QStringLiteral("setup.exe"), "MZ"), {}},
        {f.Document(QStringLiteral("start.desktop"), "[Desktop Entry]\nExec=x\n"), {}},
        {f.Document(QStringLiteral("install.SH"), "echo\n"), {}},
        {f.Document(QStringLiteral("photo.jpg"), ElfHeader()), {}},
        {QString(), {}},
    };
    std::vector<QString> expected;
    for (const auto& c : cases) {
        // ask is false, so no hook is consulted and the program stays empty.
        const quint8 status = f.opener.ShellOpen(QStringLiteral("open"), c.target, false);
        EXPECT_EQ(status, c.argument.isEmpty() ? qn::kShellRefused : qn::kShellQueued) << c.target.toStdString();
        if (!c.argument.isEmpty())
            expected.push_back(c.argument);
    }
    // Jobs run on the worker; once WaitIdle returns, all of them have run.
    ASSERT_TRUE(f.opener.WaitIdle(5000));
    const auto calls = f.launcher->Calls();
    ASSERT_EQ(calls.size(), expected.size());
    // The calls arrive in the order of the ShellOpen calls because the pool has one thread.
    for (size_t i = 0; i < calls.size(); ++i) { // in the order asked, by the opener
        EXPECT_TRUE(calls[i].program.isEmpty());
        EXPECT_EQ(calls[i].arguments, QStringList {expected[i]});
    }
    // The sixth call is for the name starting with "-rf"; its argument is the full path, which
    // starts with '/'.
    EXPECT_TRUE(calls[5].arguments[0].startsWith(u'/'));
}

TEST(ShellOpen, ChoiceFileNamesTheProgramPerExtension)
{
    ShellFixture f;
    // Keys are stored in mixed case: .TXT must match NOTES.TxT, and the last line holds a
    // Windows-1252 byte.
    f.WriteChoiceFile(".pdf=/opt/viewer/bin/view\r\n.TXT=/usr/bin/editor with blank\r\n.odt=/opt/B\xfcro/edit\r\n");
    const QString notes = f.Document(QStringLiteral("NOTES.TxT"), "hello");
    const QString report = f.Document(QStringLiteral("report.pdf"));
    const QString image = f.Document(QStringLiteral("image.png"), "png");
    const QString letter = f.Document(QStringLiteral("letter.odt"), "odt");

    struct {
        QString target;
        QString program;
    } const cases[] = {
        {notes, QStringLiteral("/usr/bin/editor with blank")},
        {report, QStringLiteral("/opt/viewer/bin/view")},
        {f.Document(QStringLiteral("Brief@Kunde.pdf")), QStringLiteral("/opt/viewer/bin/view")}, // no mail address
        {image, QString()},
        {letter, QStringLiteral("/opt/Büro/edit")}, // the file is in the ANSI code page
        {QStringLiteral("www.example.invalid/x.pdf"), QString()}, // web targets never look at the file
    };
    // Resolution alone, with nothing queued.
    for (const auto& c : cases)
        EXPECT_EQ(f.opener.ResolveOpenProgram(c.target, false).program, c.program) << c.target.toStdString();

    // The program from the file goes to the launcher, with the target as its only argument.
    f.opener.ShellOpen(QStringLiteral("open"), notes, false);
    ASSERT_TRUE(f.opener.WaitIdle(5000));
    const auto calls = f.launcher->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].program, QStringLiteral("/usr/bin/editor with blank"));
    EXPECT_EQ(calls[0].arguments, QStringList {notes});
}

TEST(ShellOpen, UserPickIsStoredAndCancelOpensNothing)
{
    ShellFixture f;
    f.WriteChoiceFile(".txt=/usr/bin/old\r\n.doc=/usr/bin/writer\r\n");
    const QString notes = f.Document(QStringLiteral("notes.txt"), "hello");
    std::optional<QString> answer = QStringLiteral("/usr/bin/new editor");
    QString preset;
    bool askRequested = true;
    // The ask hook returns askRequested; the choose hook records the preset it receives and
    // returns answer.
    f.opener.SetProgramChoice([&] { return askRequested; },
                              [&](const QString& p, const QString&) {
                                  preset = p;
                                  return answer;
                              });

    EXPECT_EQ(f.opener.ShellOpen(QStringLiteral("open"), notes, true), qn::kShellQueued);
    // The preset is the program stored for .txt.
    EXPECT_EQ(preset, QStringLiteral("/usr/bin/old"));
    QFile file(qn::OpenFileExPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The pick replaced the .txt entry in place, the .doc line is kept, and every line ends in CR
    // LF.
    EXPECT_EQ(file.readAll(), QByteArray(".txt=/usr/bin/new editor\r\n.doc=/usr/bin/writer\r\n"));

    answer.reset(); // cancelled: nothing queued, not a failure
    EXPECT_EQ(f.opener.ShellOpen(QStringLiteral("open"), notes, true), qn::kShellQueued);
    askRequested = false; // not asked: the stored pick
    preset.clear();
    EXPECT_EQ(f.opener.ShellOpen(QStringLiteral("open"), notes, true), qn::kShellQueued);
    // With askRequested false the chooser is not called, so preset stays empty and the stored pick
    // is used.
    EXPECT_TRUE(preset.isEmpty());
    // Web targets never ask, even with ask set to true.
    EXPECT_TRUE(f.opener.ResolveOpenProgram(QStringLiteral("www.example.invalid"), true).program.isEmpty());

    ASSERT_TRUE(f.opener.WaitIdle(5000));
    const auto calls = f.launcher->Calls();
    // Two launches, both with the stored pick; the cancelled call queued nothing.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].program, QStringLiteral("/usr/bin/new editor"));
    EXPECT_EQ(calls[1].program, QStringLiteral("/usr/bin/new editor"));
}

TEST(ShellOpen, FailedStartIsReported)
{
    ShellFixture f;
    f.launcher->fail = true;
    // The failure handler runs on the worker thread, so results are collected under a mutex.
    std::mutex mutex;
    std::vector<std::pair<QString, QString>> failures;
    f.opener.SetFailureHandler([&](const QString& target, const QString& error) {
        std::lock_guard lock(mutex);
        failures.emplace_back(target, error);
    });
    f.opener.ShellOpen(QStringLiteral("open"), QStringLiteral("https://example.invalid"), false);
    f.opener.ShellOpen(QStringLiteral("print"), QStringLiteral("https://example.invalid/2"), false);
    ASSERT_TRUE(f.opener.WaitIdle(5000));
    std::lock_guard lock(mutex);
    ASSERT_EQ(failures.size(), 2u);
    // The first failure carries the launcher's error text.
    EXPECT_EQ(failures[0], std::make_pair(QStringLiteral("https://example.invalid"), QStringLiteral("no such program")));
    EXPECT_EQ(failures[1].first, QStringLiteral("https://example.invalid/2"));
    EXPECT_EQ(f.launcher->Calls().size(), 1u); // "print" never reached the opener
}

TEST(ShellOpen, IsURLTargetFollowsPrefixesAndAt)
{
    struct {
        const char* target;
        bool url;
    } const cases[] = {{"HTTPS://x", true}, {"Gopher:x", true}, {"WWW.x", true}, {"ftp.x", true},
                       {"a@b", true},       {"/tmp/a@b.pdf", false}, {"C:\\Post@Home\\a.pdf", false},
                       {"x:a@b", false},    {"C:\\doc.pdf", false}, {"wwwx", false}};
    for (const auto& c : cases)
        EXPECT_EQ(qn::IsURLTarget(QString::fromLatin1(c.target)), c.url) << c.target;
}

} // namespace
