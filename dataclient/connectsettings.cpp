/*
 * Works out the port, server address and pass phrase a client connects with, each falling back to
 * a default when nothing usable is stored.
 */
#include "dataclient/connectsettings.h"

#include "foundation/ini/rcx.h"
#include "foundation/text/win1252.h"
#include "platform/processes/processlauncher.h"

#include <QDir>
#include <QFile>

namespace qn::ConnectSettings {

QString ReadServerPort(const QString& folder)
{
    QFile file(QDir(folder.isEmpty() ? ProcessLauncher::programFolder() : folder).filePath(QStringLiteral("Port.txt")));
    // A missing, unreadable or empty file gives the default port.
    if (!file.open(QIODevice::ReadOnly) || file.atEnd())
        return kDefaultPort;
    QByteArray line = file.readLine(256);
    // Only line endings are cut, so a file whose first line is blank yields an empty port, not the
    // default.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return Win1252::decode(line);
}

QString ServerAddress(const QString& stored, const QString& defaultAddress)
{
    return (stored.isEmpty() ? defaultAddress : stored).toLower();
}

QString PassPhrase(const QByteArray& stored, const QString& defaultPhrase, const QByteArray& key)
{
    // The stored default is compared as Win1252 bytes and returned without deciphering it.
    if (stored == Win1252::encode(defaultPhrase))
        return defaultPhrase;
    const QString phrase = Win1252::decode(RCxDecryptString(stored, key));
    return phrase.isEmpty() ? defaultPhrase : phrase;
}

} // namespace qn::ConnectSettings
