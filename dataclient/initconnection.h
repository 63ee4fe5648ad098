#pragma once

#include "dataclient/io.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace qn {

// Reads a setting, writing the default back when the key is missing. Without one the
// program's settings store "UserMode.INI" is read.
using TSettingReader = std::function<QByteArray(const QString& key, const QByteArray& defaultValue)>;

// Opens the program's connection at start: port from "Port.txt", host and pass phrase from
// the settings, datagate from the program folder or "LSSERVER/" below it, then the connect.
// switchOff removes the server-address flow; statusEvent, when given, hears every state.
// False when datagate could not be started (TIO::LastOpenError tells why).
bool InitConnection(TIO& io, bool remote, bool switchOff, const QString& folder, const TSettingReader& settings,
                    TIO::TStatusEvent statusEvent = {});

} // namespace qn
