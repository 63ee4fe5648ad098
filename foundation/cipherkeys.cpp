/*
 * Reads the two cipher keys from the RCX section of CipherKeys.INI in the config folder, falling
 * back to built-in defaults, and returns them as Windows-1252 bytes.
 */
#include "foundation/cipherkeys.h"

#include "foundation/fastinifile.h"
#include "foundation/win1252.h"
#include "platform/systemfolders.h"

namespace qn {

namespace {

QByteArray cipherKey(const QString& name, const QString& defaultValue)
{
    try {
        TFastIniFile ini(SystemFolders::configDir() + QStringLiteral("/CipherKeys.INI"));
        const QString key = ini.ReadString(QStringLiteral("RCX"), name, defaultValue);
        // An empty entry counts as missing, and any std::exception from opening or reading the
        // file also yields the default.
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
