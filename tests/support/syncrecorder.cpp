/*
 * Defines fsync and fdatasync for the whole process. Each call first appends the path behind its
 * descriptor to a list, then calls the C library's function found with dlsym(RTLD_NEXT). The list
 * exists only while a TSyncRecorder lives, under one global mutex; syncs made with no recorder
 * pass through unrecorded.
 */
#include "tests/support/syncrecorder.h"

#include <QFileInfo>

#include <dlfcn.h>
#include <mutex>
#include <unistd.h>

namespace qn::test {

namespace {

std::mutex recordLock;
QStringList* recording = nullptr;

void Record(int fd)
{
    std::lock_guard lock(recordLock);
    if (!recording)
        return;
    char target[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    // readlink does not end the text with a zero, so its length bounds the copy; a descriptor
    // whose link cannot be read is recorded as an empty path.
    recording->append(length > 0 ? QString::fromLocal8Bit(target, length) : QString());
}

using TSync = int (*)(int);

TSync Next(const char* name)
{
    return reinterpret_cast<TSync>(::dlsym(RTLD_NEXT, name));
}

} // namespace

TSyncRecorder::TSyncRecorder()
{
    std::lock_guard lock(recordLock);
    recording = new QStringList;
}

TSyncRecorder::~TSyncRecorder()
{
    std::lock_guard lock(recordLock);
    delete std::exchange(recording, nullptr);
}

QStringList TSyncRecorder::Synced() const
{
    std::lock_guard lock(recordLock);
    return *recording;
}

QString TSyncRecorder::Canonical(const QString& path)
{
    return QFileInfo(path).canonicalFilePath();
}

} // namespace qn::test

// The process's syncs pass through here (the program's own definitions come before the C
// library's) on their way to the real ones.
extern "C" int fsync(int fd)
{
    // Being static, the lookup runs once, on the first call.
    static const qn::test::TSync next = qn::test::Next("fsync");
    qn::test::Record(fd);
    return next(fd);
}

extern "C" int fdatasync(int fd)
{
    static const qn::test::TSync next = qn::test::Next("fdatasync");
    qn::test::Record(fd);
    return next(fd);
}
