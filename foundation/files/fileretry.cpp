/*
 * Opens, loads, saves and copies files, reporting failures as EFCreateError or EInOutError with
 * the errno value. Opening goes through a TRetryPolicy, so only transient errors are retried.
 * Saving and copying go through TAtomicFileWriter, so the target changes only when all the data is
 * committed. Copies read the source in blocks of at most kCopyBlock bytes. The forced copy tries
 * the source once, shows the busy cursor and lets windows repaint every thousand blocks.
 */
#include "foundation/files/fileretry.h"

#include "foundation/files/atomicfile.h"
#include "foundation/base/busycursor.h"
#include "foundation/base/exception.h"
#include "foundation/files/folders.h"
#include "foundation/base/paintpump.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qn {

namespace {

constexpr qint64 kCopyBlock = 61440;

int openFlags(QIODevice::OpenMode mode)
{
    int flags = O_CLOEXEC;
    // ReadWrite creates a missing file but never truncates; WriteOnly truncates unless Append is
    // set; Append adds O_APPEND in every mode, read-only included.
    if ((mode & QIODevice::ReadWrite) == QIODevice::ReadWrite)
        flags |= O_RDWR | O_CREAT;
    else if (mode & QIODevice::WriteOnly)
        flags |= O_WRONLY | O_CREAT | ((mode & QIODevice::Append) ? 0 : O_TRUNC);
    else
        flags |= O_RDONLY;
    if (mode & QIODevice::Append)
        flags |= O_APPEND;
    return flags;
}

QString cannotOpen(const QString& file)
{
    return QStringLiteral("Datei %1 kann nicht ge\u00f6ffnet werden").arg(file);
}

// 0 with the file open, or the errno value of the last attempt.
int openRetried(const QString& file, QIODevice::OpenMode mode, const TRetryPolicy& policy, std::unique_ptr<QFile>& out)
{
    const QByteArray native = QFile::encodeName(file);
    const int flags = openFlags(mode);
    int fd = -1;
    const int error = policy.run([&] {
        // 0666 applies only when the file is created, narrowed by the umask.
        fd = ::open(native.constData(), flags, 0666);
        return fd < 0 ? errno : 0;
    });
    if (error != 0)
        return error;
    out = std::make_unique<QFile>();
    // The QFile adopts the descriptor and closes it itself; if adopting fails, the descriptor is
    // closed here and EIO is reported.
    if (!out->open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        out.reset();
        return EIO;
    }
    return 0;
}

QString cannotWrite(const QString& file, int error)
{
    return QStringLiteral("Datei %1 kann nicht geschrieben werden: %2").arg(file, QString::fromLocal8Bit(std::strerror(error)));
}

void copyBlocks(QFile& source, const QString& target, const std::function<void(qint64 block)>& afterBlock)
{
    ForceFolder(QFileInfo(target).absolutePath());
    TAtomicFileWriter out(target);
    if (const int error = out.open())
        throw EFCreateError(QStringLiteral("Datei %1 kann nicht erstellt werden").arg(target), error);
    // The buffer is the source size capped at kCopyBlock and at least 1 byte: a 100-byte file
    // reads into a 100-byte block, and an empty one into 1 byte, whose first read returns 0.
    QByteArray block(static_cast<qsizetype>(qMin(kCopyBlock, qMax<qint64>(source.size(), 1))), Qt::Uninitialized);
    for (qint64 count = 0;; ++count) {
        const qint64 got = source.read(block.data(), block.size());
        // Every throw here comes before commit, so the writer's destructor removes the temp file
        // and the target stays as it was.
        if (got < 0)
            throw EInOutError(QStringLiteral("Datei %1 kann nicht gelesen werden").arg(source.fileName()), EIO);
        if (got == 0)
            break;
        if (const int error = out.write(QByteArrayView(block.constData(), got)))
            throw EInOutError(cannotWrite(target, error), error);
        // afterBlock receives the zero-based number of the block just written.
        if (afterBlock)
            afterBlock(count);
    }
    if (const int error = out.commit())
        throw EInOutError(cannotWrite(target, error), error);
}

std::unique_ptr<QFile> openSource(const QString& source, const TRetryPolicy& policy)
{
    std::unique_ptr<QFile> file;
    const int error = openRetried(source, QIODevice::ReadOnly, policy, file);
    if (error != 0)
        throw EFCreateError(cannotOpen(source), error);
    return file;
}

} // namespace

bool LoadStreamFromFileRetry(QByteArray& data, const QString& file, const TRetryPolicy& policy)
{
    std::unique_ptr<QFile> in;
    const int error = openRetried(file, QIODevice::ReadOnly, policy, in);
    // ENOENT is not transient, so a missing file returns false at once without waiting. Other
    // errors throw, transient ones only after the retries.
    if (error == ENOENT)
        return false;
    if (error != 0)
        throw EFCreateError(cannotOpen(file), error);
    QByteArray content = in->readAll();
    if (in->error() != QFileDevice::NoError)
        throw EInOutError(QStringLiteral("Datei %1 kann nicht gelesen werden").arg(file), EIO);
    // data is assigned only after a clean read, so a failure leaves the caller's buffer unchanged.
    data = std::move(content);
    return true;
}

void SaveStreamToFileRetry(QByteArrayView data, const QString& file, std::optional<mode_t> fixedMode)
{
    if (const int error = TAtomicFileWriter::replace(file, data, fixedMode))
        throw EInOutError(cannotWrite(file, error), error);
}

std::unique_ptr<QFile> OpenFileStreamRetry(const QString& file, QIODevice::OpenMode mode, const TRetryPolicy& policy)
{
    std::unique_ptr<QFile> out;
    const int error = openRetried(file, mode, policy, out);
    if (error != 0)
        throw EFCreateError(cannotOpen(file), error);
    return out;
}

void CopyFileRetry(const QString& source, const QString& target, const TRetryPolicy& policy)
{
    const auto in = openSource(source, policy);
    copyBlocks(*in, target, {});
}

void CopyFileForced(const QString& source, const QString& target)
{
    TBusyCursorScope busy;
    // With one attempt, a busy source fails at once instead of waiting.
    const auto in = openSource(source, TRetryPolicy{1, {}, {}});
    copyBlocks(*in, target, [](qint64 block) {
        // Blocks 0, 1000, 2000 and so on pump paint messages, which at the full block size is
        // every 61,440,000 bytes.
        if (block % 1000 == 0)
            ProcessPaintMessages();
    });
}

} // namespace qn
