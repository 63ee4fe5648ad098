/*
 * Mounts a size-limited tmpfs on a folder and detaches it on destruction. Fill writes one filler
 * file in 4 KiB blocks until a write or flush falls short, then confirms that a 512-byte probe
 * file no longer fits. Free deletes the filler to give the room back.
 */
#include "tests/support/smalldisk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>

namespace qn::test {

namespace {

const char* const kFiller = "/.filler";

} // namespace

TSmallDisk::TSmallDisk(const QString& folder, int sizeKiB)
    : m_folder(folder)
{
    if (!QDir().mkpath(folder)) {
        m_problem = QStringLiteral("folder %1 not made").arg(folder);
        return;
    }
    // With the default size the options read "size=1024k,mode=0755".
    const QByteArray options = "size=" + QByteArray::number(sizeKiB) + "k,mode=0755";
    // Any failure leaves m_mounted false, so the destructor unmounts nothing.
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
        m_problem = QStringLiteral("tmpfs not mounted on %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

TSmallDisk::~TSmallDisk()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

bool TSmallDisk::Fill()
{
    QFile filler(m_folder + QLatin1String(kFiller));
    // Append keeps the bytes of an earlier Fill, so calling Fill again only tops the disk up.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    // Whatever room is left is too small for a note.
    QFile probe(m_folder + QStringLiteral("/.probe"));
    const bool full = !probe.open(QIODevice::WriteOnly) || probe.write(QByteArray(512, 'x')) != 512 || !probe.flush();
    probe.close();
    probe.remove();
    return full;
}

void TSmallDisk::Free()
{
    QFile::remove(m_folder + QLatin1String(kFiller));
}

} // namespace qn::test
