/*
 * Supplies two cipher keys as Windows-1252 bytes, each read from section RCX of CipherKeys.INI in
 * the configuration folder, with a built-in default.
 */
#include "foundation/ini/cipherkeys.h"

#include "foundation/ini/fastinifile.h"
#include "foundation/text/win1252.h"
#include "platform/system/systemfolders.h"

namespace qn {

namespace {

QByteArray cipherKey(const QString& name, const QString& defaultValue)
{
    // A fresh TFastIniFile on each call sees the current file; an empty value, or any exception
    // while reading, falls back to the default.
    try {
        TFastIniFile ini(SystemFolders::configDir() + QStringLiteral("/CipherKeys.INI"));
        const QString key = ini.ReadString(QStringLiteral("RCX"), name, defaultValue);
        return Win1252::encode(key.isEmpty() ? defaultValue : key);
    } catch (const std::exception&) {
        return Win1252::encode(defaultValue);
    }
}

} // namespace

QByteArray AccountsCipherKey()
{
    return cipherKey(QStringLiteral("Accounts"), QStringLiteral("52qk7701m"));
}

QByteArray PassPhraseCipherKey()
{
    return cipherKey(QStringLiteral("PassPhrase"), QStringLiteral("sapphire"));
}

} // namespace qn
