#include "foundation/files/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t modeOf(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

// Restores the process umask after a test that sets its own.
struct UmaskScope {
    explicit UmaskScope(mode_t mask) : saved(::umask(mask)) {}
    ~UmaskScope() { ::umask(saved); }
    mode_t saved;
};

TEST(AtomicFileWriter, ModesComeFromTheUmaskTheOldFileOrTheFixedMode)
{
    QTemporaryDir dir;
    const UmaskScope mask(022);
    const QString fresh = dir.filePath(QStringLiteral("fresh"));
    ASSERT_EQ(qn::TAtomicFileWriter::replace(fresh, "a"), 0);
    EXPECT_EQ(modeOf(fresh), 0644u);

    ASSERT_EQ(::chmod(QFile::encodeName(fresh).constData(), 0640), 0);
    ASSERT_EQ(qn::TAtomicFileWriter::replace(fresh, "b"), 0);
    EXPECT_EQ(modeOf(fresh), 0640u) << "an existing file keeps its mode";

    // A fixed mode wins over the old file's and is not narrowed by the umask.
    ASSERT_EQ(qn::TAtomicFileWriter::replace(fresh, "c", 0600), 0);
    EXPECT_EQ(modeOf(fresh), 0600u);
    const QString secret = dir.filePath(QStringLiteral("secret"));
    {
        const UmaskScope open(0);
        ASSERT_EQ(qn::TAtomicFileWriter::replace(secret, "d", 0600), 0);
    }
    EXPECT_EQ(modeOf(secret), 0600u);
    // A file handed over through the temp folder is written the same way, only not flushed.
    const QString handed = dir.filePath(QStringLiteral("handed"));
    ASSERT_EQ(qn::TAtomicFileWriter::handOver(handed, "e"), 0);
    EXPECT_EQ(modeOf(handed), 0644u);
    QFile handedFile(handed);
    ASSERT_TRUE(handedFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(handedFile.readAll(), "e");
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
