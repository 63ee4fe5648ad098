/*
 * Checks the retry policy and the retrying file functions built on it, then the busy cursor.
 * CountingPolicy swaps real waiting for a counter, so each retry case runs at once and shows how
 * many waits happened. Failures are forced with a read-only folder, a file size limit and paths
 * that can never open. The busy cursor handler and paint pump are process-wide hooks: tests that
 * set them must reset them to empty, or later tests would still call into lambdas whose captures
 * are gone.
 */
#include "foundation/base/busycursor.h"
#include "foundation/base/exception.h"
#include "foundation/files/fileretry.h"
#include "foundation/base/paintpump.h"
#include "tests/support/readonlyfolder.h"
#include "tests/support/filebytes.h"
#include "tests/support/tempenv.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>

namespace {

using namespace qn;
using namespace std::chrono_literals;

// Counts the sleeps instead of sleeping.
struct CountingPolicy {
    int sleeps = 0;
    // The sleep hook only counts. It captures this, so a copy of the struct would still count into
    // the original's field; use it where it is built.
    TRetryPolicy policy{100, 100ms, [this](std::chrono::milliseconds) { ++sleeps; }};
};

TEST(RetryPolicy, RetriesOnlyTransientErrors)
{
    // Errors such as EBUSY, EAGAIN, EINTR and ETXTBSY are expected to be retried. ENOENT, EACCES
    // and ENOSPC end the run at once, and a permanent error after transient ones ends it too.
    const struct {
        std::vector<int> results; // one per attempt, the last repeated
        int attempts;
        int expected;
        int expectedCalls;
    } cases[] = {
        {{0}, 100, 0, 1},
        {{EBUSY, EBUSY, 0}, 100, 0, 3},
        {{EAGAIN, EINTR, ETXTBSY, 0}, 100, 0, 4},
        {{EBUSY}, 5, EBUSY, 5},
        {{ENOENT}, 100, ENOENT, 1},
        {{EACCES}, 100, EACCES, 1},
        {{EBUSY, ENOSPC}, 100, ENOSPC, 2},
    };
    // A fresh CountingPolicy per case keeps the sleep counts apart.
    for (const auto& c : cases) {
        CountingPolicy counting;
        counting.policy.attempts = c.attempts;
        int calls = 0;
        // run is expected to return the first non-transient result, or the last one once the
        // attempts are used up. For example, {EBUSY} with 5 attempts gives 5 calls, 4 sleeps and
        // EBUSY.
        const int result = counting.policy.run([&] {
            // Clamps the call index to the last entry, so {EBUSY} answers EBUSY on every attempt.
            const size_t n = std::min<size_t>(static_cast<size_t>(calls++), c.results.size() - 1);
            return c.results[n];
        });
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(calls, c.expectedCalls);
        EXPECT_EQ(counting.sleeps, c.expectedCalls - 1); // no sleep after the last attempt
    }
}

TEST(FileRetry, LoadsSavesAndLeavesMissingFilesAlone)
{
    test::TempEnv env;
    const QString file = env.path(QStringLiteral("data.bin"));
    QByteArray data("unchanged");
    EXPECT_FALSE(LoadStreamFromFileRetry(data, file));
    EXPECT_EQ(data, QByteArray("unchanged"));

    // The explicit length 6 keeps the embedded NUL and what follows it. The bytes are NUL, CR LF
    // and 0xff, which a text-mode path could alter.
    const QByteArray bytes("a\0b\r\n\xff", 6);
    SaveStreamToFileRetry(bytes, file);
    EXPECT_TRUE(LoadStreamFromFileRetry(data, file));
    EXPECT_EQ(data, bytes);

    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The file was set to 0600 just before, so this save must carry that mode over to the
    // replacing file.
    SaveStreamToFileRetry("second", file);
    EXPECT_EQ(test::readFileBytes(file), QByteArray("second"));
    // 0x7077 keeps the Owner, Group and Other flags of QFileDevice and drops the User flags, which
    // describe the current user.
    EXPECT_EQ(QFile::permissions(file) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // A file used as a folder or a folder as a file: permanent errors, raised at once.
    CountingPolicy counting;
    // A regular file used as a folder and a folder opened for writing cannot succeed however often
    // they are tried, so sleeps must stay at zero.
    EXPECT_THROW(LoadStreamFromFileRetry(data, file + QStringLiteral("/x"), counting.policy), EInOutError);
    EXPECT_THROW(OpenFileStreamRetry(env.root(), QIODevice::WriteOnly, counting.policy), EFCreateError);
    EXPECT_EQ(counting.sleeps, 0);
}

// The read-only folder blocks the temp file beside the target, so the save fails before the old
// file is touched.
TEST(FileRetry, FailedSaveRaisesAndKeepsTheOldFile)
{
    test::TempEnv env;
    const QString folder = env.path(QStringLiteral("locked"));
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/settings.txt");
    SaveStreamToFileRetry("old content", file);
    {
        test::ReadOnlyFolder readOnly(folder);
        EXPECT_THROW(SaveStreamToFileRetry("new content", file), EInOutError);
    }
    EXPECT_EQ(test::readFileBytes(file), QByteArray("old content"));

    // A write that fails half-way (the disk full, here a file size limit).
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // A 4-byte limit lets the temp file be created but cuts the 23-byte content short.
    small.rlim_cur = 4;
    ::setrlimit(RLIMIT_FSIZE, &small);
    bool raised = false;
    try {
        SaveStreamToFileRetry("much longer new content", file);
    } catch (const EInOutError&) {
        raised = true;
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_TRUE(raised);
    EXPECT_EQ(test::readFileBytes(file), QByteArray("old content"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1); // no temp file left beside it
}

TEST(FileRetry, CopiesInBlocksIntoANewFolder)
{
    test::TempEnv env;
    const QString source = env.path(QStringLiteral("big.bin"));
    QByteArray bytes;
    // 61440 * 2 + 17 = 122897 bytes gives two full blocks and a 17-byte tail, so the short last
    // block is copied too.
    for (int n = 0; n < 61440 * 2 + 17; ++n)
        bytes.append(static_cast<char>(n * 7));
    SaveStreamToFileRetry(bytes, source);

    // Neither copy nor copy/one exists yet, so this also checks that the target's folders are
    // created.
    CopyFileRetry(source, env.path(QStringLiteral("copy/one/big.bin")));
    EXPECT_EQ(test::readFileBytes(env.path(QStringLiteral("copy/one/big.bin"))), bytes);

    std::vector<bool> cursor;
    int paints = 0;
    SetBusyCursorHandler([&](bool busy) { cursor.push_back(busy); });
    SetPaintMessagePump([&] { ++paints; });
    CopyFileForced(source, env.path(QStringLiteral("copy/two/big.bin")));
    EXPECT_EQ(test::readFileBytes(env.path(QStringLiteral("copy/two/big.bin"))), bytes);
    EXPECT_EQ(paints, 1); // after the first block only; the next would follow block 1000
    // The missing source fails at opening, but the cursor must still be switched off again.
    EXPECT_THROW(CopyFileForced(env.path(QStringLiteral("missing")), env.path(QStringLiteral("copy/x"))), EFCreateError);
    EXPECT_EQ(cursor, (std::vector<bool>{true, false, true, false})); // restored also on error
    // Cleared so other tests do not call lambdas that capture this test's locals.
    SetBusyCursorHandler({});
    SetPaintMessagePump({});
    // A failed open of the source leaves no target behind.
    EXPECT_FALSE(QFile::exists(env.path(QStringLiteral("copy/x"))));
}

TEST(BusyCursor, FirstEndRestoresTheDefault)
{
    bool busy = false;
    SetBusyCursorHandler([&](bool on) { busy = on; });
    BeginBusyCursor();
    // Two begins and one end: the handler sees no nesting depth, and the first end switches it
    // off.
    BeginBusyCursor();
    EXPECT_TRUE(busy);
    EndBusyCursor();
    EXPECT_FALSE(busy);
    SetBusyCursorHandler({});
    BeginBusyCursor(); // no handler: nothing happens
}

} // namespace
