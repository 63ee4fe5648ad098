/*
 * Tests TAtomicFileWriter against a real temporary folder. Files without a name get one only at
 * commit, after their data is synced. A writer that fails or is dropped leaves the folder and any
 * old target as they were. Modes come from the umask, the old file or a fixed mode, and creating
 * files never switches off the umask another thread sees. The helpers read modes, entries and
 * contents, write fixtures, and restore the umask or file-size limit they change.
 */
#include "foundation/files/atomicfile.h"

#include "tests/support/syncrecorder.h"
#include "tests/support/unnamedfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Masking with 07777 drops the file-type bits, so results compare directly with plain modes such
// as 0644.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

// Restores the process umask after a test that sets its own.
struct UmaskScope {
    // umask returns the previous mask, which the destructor puts back.
    explicit UmaskScope(mode_t mask) : saved(::umask(mask)) {}
    ~UmaskScope() { ::umask(saved); }
    mode_t saved;
};

QStringList entriesOf(const QString& folder)
{
    // Hidden and system entries are listed too, so any leftover temp entry shows up in
    // comparisons.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A missing file reads as a marker text, so a comparison with the expected content fails
    // visibly.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(data), data.size());
}

// A file without a name in the folder, as a file stock makes them.
int unnamedIn(const QString& folder)
{
    // O_TMPFILE creates a file with no entry in the folder; on a file system without it, the open
    // fails and the test reports it.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    EXPECT_GE(fd, 0) << "no unnamed files here";
    return fd;
}

TEST(AtomicFileWriter, AFileWithoutANameIsNamedAfterItsDataIsSyncedAndOnlyAtTheCommit)
{
    // Under umask 022 a file created with 0666 gets 0644, the mode expected for new targets
    // without a fixed mode.
    const UmaskScope mask(022);
    enum class Old { None, File, AppearsWhileWriting };
    struct Case {
        const char* name;
        Old old;
        std::optional<mode_t> fixedMode;
        bool flush;
        mode_t mode;
    };
    // Existing targets are set to 0640 below, so an expected 0640 proves the mode came from the
    // old file; a fixed 0600 wins in both cases.
    const Case cases[] = {
        {"new target", Old::None, std::nullopt, true, 0644},
        {"new target, fixed mode", Old::None, 0600, true, 0600},
        {"new target, synced later", Old::None, std::nullopt, false, 0644},
        {"existing target keeps its mode", Old::File, std::nullopt, true, 0640},
        {"existing target, fixed mode", Old::File, 0600, true, 0600},
        {"existing target, synced later", Old::File, std::nullopt, false, 0640},
        {"target made by another while writing", Old::AppearsWhileWriting, std::nullopt, true, 0644},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("note.eml"));
        if (c.old == Old::File) {
            writeFile(target, "old");
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
        }
        const QStringList before = entriesOf(dir.path());
        // From openFrom on, the writer owns this descriptor.
        const int fd = unnamedIn(dir.path());
        ASSERT_GE(fd, 0);
        qn::TAtomicFileWriter writer(target, c.fixedMode);
        if (!c.flush)
            writer.syncLater();
        ASSERT_EQ(writer.openFrom(fd), 0);
        ASSERT_EQ(writer.write("new note"), 0);
        EXPECT_EQ(entriesOf(dir.path()), before) << "no name before the commit";
        // The target appears after openFrom has taken its mode, so no old mode applies (0644 from
        // creation). Commit then finds the name taken, names the file beside it and renames it
        // over the target.
        if (c.old == Old::AppearsWhileWriting)
            writeFile(target, "other");
        // A reader opened before the commit holds the old file, and it must still read the old
        // bytes afterwards.
        QFile oldReader(target);
        const bool oldOpen = oldReader.open(QIODevice::ReadOnly);
        const QByteArray oldData = readAll(target);

        // The recorder exists only around the commit, so Synced() lists exactly the syncs the
        // commit made.
        std::optional<qn::test::TSyncRecorder> syncs(std::in_place);
        ASSERT_EQ(writer.commit(), 0);
        const QStringList synced = syncs->Synced();
        syncs.reset();

        EXPECT_EQ(readAll(target), "new note");
        EXPECT_EQ(modeOf(target), c.mode);
        EXPECT_EQ(entriesOf(dir.path()), QStringList({QStringLiteral("note.eml")})) << "no temp name left";
        if (oldOpen) {
            EXPECT_EQ(oldReader.readAll(), oldData) << "the old file was replaced, not written over";
        }
        // Synced while it had no name: a crash never leaves a name on a file without its data.
        if (c.flush) {
            ASSERT_EQ(synced.size(), 1) << synced.join(u' ').toStdString();
            // The one synced path ends in " (deleted)", the suffix Linux shows for a file with no
            // name, so the fsync ran before the file was named.
            EXPECT_TRUE(synced.front().startsWith(qn::test::TSyncRecorder::Canonical(dir.path()) + u'/'));
            EXPECT_TRUE(synced.front().endsWith(QStringLiteral(" (deleted)")))
                << synced.front().toStdString();
        } else {
            EXPECT_EQ(synced, QStringList()) << "left to the caller's sync";
        }
    }
}

// Caps the size of files this process writes; a write past it fails with EFBIG.
struct FileSizeCap {
    // SIGXFSZ is ignored so that a write past the limit fails with EFBIG instead of ending the
    // process.
    explicit FileSizeCap(rlim_t bytes)
        : savedSignal(std::signal(SIGXFSZ, SIG_IGN))
    {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        // Only the soft limit is lowered; keeping the hard limit lets the destructor raise it
        // back.
        const rlimit cap {bytes, saved.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &cap);
    }
    ~FileSizeCap()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, savedSignal);
    }
    rlimit saved {};
    void (*savedSignal)(int);
};

TEST(AtomicFileWriter, AWriterThatDoesNotCommitLeavesTheFolderAsItWas)
{
    enum class End { Dropped, WriteFails, TargetIsAFolder, FolderRemoved };
    struct Case {
        const char* name;
        bool fromStock;
        bool oldFile;
        End end;
        int error; // of the failing step
    };
    const Case cases[] = {
        {"new file dropped", false, false, End::Dropped, 0},
        {"new unnamed file dropped", true, false, End::Dropped, 0},
        {"unnamed file for an existing target dropped", true, true, End::Dropped, 0},
        {"write fails", false, true, End::WriteFails, EFBIG},
        {"write of an unnamed file fails", true, false, End::WriteFails, EFBIG},
        {"target is a folder", false, false, End::TargetIsAFolder, EISDIR},
        {"target of an unnamed file is a folder", true, false, End::TargetIsAFolder, EISDIR},
        {"folder of an unnamed file removed", true, false, End::FolderRemoved, ENOENT},
    };
    // 64 KiB is far over the 4096-byte cap, so the write fails partway through.
    const QByteArray big(64 * 1024, 'x');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("day"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString target = folder + QStringLiteral("/note.eml");
        if (c.oldFile)
            writeFile(target, "old");
        // A folder in the target's place makes commit fail with EISDIR, after a temp file has been
        // created, so the cleanup is tested too.
        if (c.end == End::TargetIsAFolder) {
            ASSERT_TRUE(QDir().mkpath(target));
        }
        const QStringList before = entriesOf(folder);
        {
            qn::TAtomicFileWriter writer(target);
            ASSERT_EQ(c.fromStock ? writer.openFrom(unnamedIn(folder)) : writer.open(), 0);
            if (c.end == End::WriteFails) {
                // The cap lasts only for this block, so the cleanup and later cases can write
                // freely.
                const FileSizeCap cap(4096);
                EXPECT_EQ(writer.write(big), c.error);
                EXPECT_EQ(writer.commit(), EBADF) << "nothing left to commit after a failed write";
            } else {
                ASSERT_EQ(writer.write(big), 0);
            }
            if (c.end == End::TargetIsAFolder) {
                EXPECT_EQ(writer.commit(), c.error);
            }
            if (c.end == End::FolderRemoved) {
                // rmdir succeeds only because the unnamed file has no entry in the folder; commit
                // then has nowhere to name it.
                ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("day")));
                EXPECT_EQ(writer.commit(), c.error);
            }
        }
        // This is checked after the writer's scope ends, so the destructor's cleanup is included.
        EXPECT_EQ(entriesOf(folder), before);
        EXPECT_EQ(qn::test::UnnamedFilesHeldIn(dir.path()), 0) << "the unnamed file is closed";
        if (c.oldFile) {
            EXPECT_EQ(readAll(target), "old");
        }
    }
}

TEST(AtomicFileWriter, ModesComeFromTheUmaskTheOldFileOrTheFixedMode)
{
    QTemporaryDir dir;
    const UmaskScope mask(022);
    const QString fresh = dir.filePath(QStringLiteral("fresh"));
    ASSERT_EQ(qn::TAtomicFileWriter::replace(fresh, "a"), 0);
    EXPECT_EQ(modeOf(fresh), 0644u);

    ASSERT_EQ(::chmod(QFile::encodeName(fresh).constData(), 0640), 0);
    // The second replace stats the 0640 target and applies that mode to the temp file before the
    // rename.
    ASSERT_EQ(qn::TAtomicFileWriter::replace(fresh, "b"), 0);
    EXPECT_EQ(modeOf(fresh), 0640u) << "an existing file keeps its mode";

    // A fixed mode wins over the old file's and is not narrowed by the umask.
    ASSERT_EQ(qn::TAtomicFileWriter::replace(fresh, "c", 0600), 0);
    EXPECT_EQ(modeOf(fresh), 0600u);
    const QString secret = dir.filePath(QStringLiteral("secret"));
    {
        // Umask 0 shows that nothing widens the file beyond the fixed mode either.
        const UmaskScope open(0);
        ASSERT_EQ(qn::TAtomicFileWriter::replace(secret, "d", 0600), 0);
    }
    EXPECT_EQ(modeOf(secret), 0600u);
    // A file handed over through the temp folder is written the same way, only not flushed.
    const QString handed = dir.filePath(QStringLiteral("handed"));
    ASSERT_EQ(qn::TAtomicFileWriter::handOver(handed, "e"), 0);
    // handOver skips only the flush, so the same mode rule gives 0644 under umask 022.
    EXPECT_EQ(modeOf(handed), 0644u);
    QFile handedFile(handed);
    ASSERT_TRUE(handedFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(handedFile.readAll(), "e");
    // Only fresh, secret and handed are there.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3) << "no temp file left";
}

// Another thread creating files while new files are written must never get them with the
// umask switched off.
TEST(AtomicFileWriter, NeverOpensTheUmaskOfOtherThreads)
{
    QTemporaryDir dir;
    const UmaskScope mask(022);
    std::atomic<bool> done {false};
    std::atomic<int> worldWritable {0};
    // The creator keeps making files with 0666 and counts any with group or other write bits set,
    // which would mean the umask was 0 at that moment.
    std::thread creator([&] {
        const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("other")));
        while (!done) {
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0)
                continue;
            struct stat st {};
            if (::fstat(fd, &st) == 0 && (st.st_mode & 0022) != 0)
                ++worldWritable;
            ::close(fd);
            ::unlink(path.constData());
        }
    });
    const QString target = dir.filePath(QStringLiteral("target"));
    // Each writer is dropped without commit, so its destructor removes its temp file. The loop
    // stops at the first leak or after 20000 opens.
    for (int i = 0; i < 20000 && worldWritable == 0; ++i) {
        ::unlink(QFile::encodeName(target).constData());
        qn::TAtomicFileWriter writer(target);
        ASSERT_EQ(writer.open(), 0);
    }
    done = true;
    creator.join();
    EXPECT_EQ(worldWritable, 0);
}

} // namespace
