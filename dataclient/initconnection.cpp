/*
 * Gathers the port, pass phrase and host, either through the given reader or from the user-mode
 * store, then opens the connection and sends an empty identity, which starts the connect.
 */
#include "dataclient/initconnection.h"

#include "foundation/ini/cipherkeys.h"
#include "foundation/ini/usermode.h"
#include "foundation/text/win1252.h"
#include "platform/processes/processlauncher.h"
#include "dataclient/connectsettings.h"

namespace qn {

bool InitConnection(TIO& io, bool remote, bool switchOff, const QString& folder, const TSettingReader& settings,
                    TIO::TStatusEvent statusEvent)
{
    using namespace ConnectSettings;
    io.SetStatusEvent(std::move(statusEvent));
    // With no connection-lost callback, a failed connect ends the program or drops datagate
    // instead of calling NotifyProgress.
    if (switchOff)
        io.SetConnectionLost({});
    const auto read = [&settings](const QString& key, const QString& fallback) {
        // Both branches give Win1252 bytes, so the caller decodes them the same way.
        return settings ? settings(key, Win1252::encode(fallback))
                        : Win1252::encode(ReadUserModeString(key, fallback, {}, true));
    };
    const QString port = ReadServerPort();
    const QString passPhrase = PassPhrase(read(kPassPhraseKey, kDefaultPassPhrase), kDefaultPassPhrase, PassPhraseCipherKey());
    const QString host = ServerAddress(Win1252::decode(read(kServerAddressKey, QStringLiteral("localhost"))));
    const QStringList extraFolders {ProcessLauncher::programFolder() + QStringLiteral("/LSSERVER"), QStringLiteral("LSSERVER")};
    if (!io.Open(remote, host, folder, extraFolders, passPhrase, port))
        return false;
    // SetIdentity also calls SendConnect, so this sends the first connect.
    io.SetIdentity({});
    return true;
}

} // namespace qn
