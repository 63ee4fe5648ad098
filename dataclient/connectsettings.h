#pragma once

#include <QByteArray>
#include <QString>

namespace qn {

// The values a program connects with. The pass phrase and its key are settings whose
// defaults are the values the suite always used, so stored settings stay readable.
namespace ConnectSettings {

inline const QString kDefaultPort = QStringLiteral("49263");
inline const QString kDefaultPassPhrase = QStringLiteral("hx9w");
inline const QString kServerAddressKey = QStringLiteral("QN.Client.Server.Setup.ServerAdress.");
inline const QString kPassPhraseKey = QStringLiteral("QN.Client.Server.Setup.CryptPhrase.");

// The first line of "Port.txt" in the folder (default: the program folder) when the file
// has one, else the default port.
QString ReadServerPort(const QString& folder = {});
// The stored address, lower-cased; an empty one gives the default.
QString ServerAddress(const QString& stored, const QString& defaultAddress = QStringLiteral("localhost"));
// The stored pass phrase setting: the default as it is, anything else deciphered with the
// RCx text routine under the key (the pass phrase cipher key setting); an empty result gives
// the default.
QString PassPhrase(const QByteArray& stored, const QString& defaultPhrase, const QByteArray& key);

} // namespace ConnectSettings

} // namespace qn
