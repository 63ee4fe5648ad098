#include "foundation/files/filestock.h"

#include "foundation/files/atomicfile.h"
#include "tests/support/unnamedfiles.h"
#include "tests/support/waituntil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include <dirent.h>
#include <sched.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using qn::TAtomicFileWriter;
using qn::TFileStock;

struct stat statOf(int fd)
{
    struct stat st {};
    EXPECT_EQ(::fstat(fd, &st), 0);
    return st;
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The first take finds nothing and asks for a file; the stock's thread makes it.
int takeMade(TFileStock& stock, const QString& folder)
{
    int fd = -1;
    EXPECT_TRUE(qn::test::WaitUntil([&] { return (fd = stock.take(folder)) >= 0; }, 10000)) << "no file made";
    return fd;
}

// The threads of this process that run as batch threads.
int batchThreads()
{
    int count = 0;
    DIR* tasks = ::opendir("/proc/self/task");
    while (dirent* task = tasks ? ::readdir(tasks) : nullptr) {
        const int tid = std::atoi(task->d_name);
        if (tid > 0 && ::sched_getscheduler(tid) == SCHED_BATCH)
            ++count;
    }
    if (tasks)
        ::closedir(tasks);
    return count;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

TEST(FileStock, FilesMadeAheadHaveNoNameUntilAWriterPutsThemInPlace)
{
    QTemporaryDir dir;
    const struct UmaskScope {
        mode_t saved = ::umask(022);
        ~UmaskScope() { ::umask(saved); }
    } mask;
    const QString existing = dir.filePath(QStringLiteral("existing"));
    ASSERT_EQ(TAtomicFileWriter::replace(existing, "old"), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(existing).constData(), 0640), 0);
    struct Case {
        const char* name;
        std::optional<mode_t> fixedMode;
        mode_t mode;
    };
    const Case cases[] = {
        {"fresh", std::nullopt, 0644},   // a new file's mode, as open() gives it
        {"existing", std::nullopt, 0640}, // the old file's mode
        {"secret", 0600, 0600},           // the fixed mode, set before the file has a name
    };
    TFileStock stock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = entriesOf(dir.path());
        const int fd = takeMade(stock, dir.path());
        ASSERT_GE(fd, 0);
        EXPECT_EQ(statOf(fd).st_nlink, 0u);
        EXPECT_EQ(entriesOf(dir.path()), before) << "a file in stock has no name in the folder";
        const QString target = dir.filePath(QString::fromLatin1(c.name));
        TAtomicFileWriter writer(target, c.fixedMode);
        ASSERT_EQ(writer.openFrom(fd), 0);
        EXPECT_EQ(statOf(fd).st_mode & 07777, c.mode) << "mode when named";
        ASSERT_EQ(writer.write(c.name), 0);
        EXPECT_EQ(entriesOf(dir.path()), before) << "no name before the commit";
        EXPECT_EQ(readAll(target), QFile::exists(target) ? QByteArray("old") : QByteArray("(missing)"))
            << "the target stays as it was until the commit";
        ASSERT_EQ(writer.commit(), 0);
        EXPECT_EQ(readAll(target), c.name);
        EXPECT_EQ(modeOf(target), c.mode);
    }
    EXPECT_EQ(entriesOf(dir.path()), QStringList({QStringLiteral("existing"), QStringLiteral("fresh"),
                                                  QStringLiteral("secret")}))
        << "no temp file and no file of the stock left";
    // Two are kept: a writer that comes before the last one taken is made again gets one too.
    ASSERT_TRUE(qn::test::WaitUntil([&] { return qn::test::UnnamedFilesHeldIn(dir.path()) == 2; }, 10000));
    for (int writer = 0; writer < 2; ++writer) {
        const int fd = stock.take(dir.path());
        EXPECT_GE(fd, 0) << "writer " << writer;
        if (fd >= 0)
            ::close(fd);
    }
}

TEST(FileStock, AFileOfAnotherFileSystemIsNotHandedOutAndAWriterGivenOneStillWrites)
{
    QTemporaryDir disk;
    QTemporaryDir memory(QStringLiteral("/dev/shm/filestock-XXXXXX"));
    struct stat diskStat {}, memoryStat {};
    if (!memory.isValid() || ::stat(QFile::encodeName(disk.path()).constData(), &diskStat) != 0
        || ::stat(QFile::encodeName(memory.path()).constData(), &memoryStat) != 0
        || diskStat.st_dev == memoryStat.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    TFileStock stock;
    const int memoryFd = takeMade(stock, memory.path());
    ASSERT_GE(memoryFd, 0);
    const struct stat memoryFile = statOf(memoryFd);
    // The next one is made for memory's file system: a folder on the disk does not get it.
    const int onDisk = stock.take(disk.path());
    EXPECT_TRUE(onDisk < 0 || statOf(onDisk).st_dev == diskStat.st_dev);
    if (onDisk >= 0)
        ::close(onDisk);
    // A writer given a file it cannot name beside its target makes one of its own.
    const QString target = disk.filePath(QStringLiteral("note.eml"));
    TAtomicFileWriter writer(target);
    ASSERT_EQ(writer.openFrom(memoryFd), 0);
    ASSERT_EQ(writer.write("note"), 0);
    ASSERT_EQ(writer.commit(), 0);
    EXPECT_EQ(readAll(target), "note");
    EXPECT_EQ(entriesOf(disk.path()), QStringList({QStringLiteral("note.eml")}));
    // The file it could not use is closed; its number may already serve a file the stock made since.
    struct stat now {};
    EXPECT_TRUE(::fstat(memoryFd, &now) != 0 || now.st_ino != memoryFile.st_ino || now.st_dev != memoryFile.st_dev)
        << "the file it could not use is closed";
}

// The thread that makes the files is woken by the writer that took one; as a batch thread it
// does not take that writer's processor away.
TEST(FileStock, FilesAreMadeOnABatchThread)
{
    QTemporaryDir dir;
    const int before = batchThreads();
    TFileStock stock;
    const int fd = takeMade(stock, dir.path());
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(batchThreads(), before + 1);
}

} // namespace
