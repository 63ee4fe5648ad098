/*
 * Writes a fake office installation for tests: a BASE.LST of length-prefixed entries in the
 * environment's office folder, and a registry.txt line that points an InstallLocation value at
 * that folder.
 */
#include "tests/support/officeinstall.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

namespace qn::test {

namespace {

QByteArray Int32(qint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

} // namespace

// Each entry is a 4-byte little-endian size followed by 39 bytes of 0x07 and the name; a negative
// claimedSize writes the true size, so name "A" gives 40, and any other value lets a test write a
// size that disagrees.
QByteArray BaseListEntry(const QByteArray& name, qint32 claimedSize)
{
    const QByteArray body = QByteArray(39, '\x07') + name;
    return Int32(claimedSize >= 0 ? claimedSize : qint32(body.size())) + body;
}

QByteArray BaseListBytes(qint32 count, const QList<QByteArray>& entries)
{
    QByteArray bytes = Int32(count);
    for (const QByteArray& entry : entries)
        bytes += entry;
    return bytes;
}

QString InstallOffice(const TempEnv& env, const QList<QByteArray>& names)
{
    const QString folder = env.path(QStringLiteral("office"));
    QDir().mkpath(folder);
    QList<QByteArray> entries;
    for (const QByteArray& name : names)
        entries.append(BaseListEntry(name));
    WriteFile(folder + QStringLiteral("/BASE.LST"), BaseListBytes(qint32(entries.size()), entries));
    WriteFile(env.path(QStringLiteral("registry.txt")),
              "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{429AD46E-6DBE-4170-B911-703FEDCF4995}_is1"
              "\\InstallLocation="
                  + QFile::encodeName(folder) + "\n");
    return folder;
}

} // namespace qn::test
