#pragma once

#include "foundation/ini/fastinifile.h"

#include <QString>

#include <memory>

namespace qn {

// The programs' user settings: keys of the one section "MODE" of "UserMode.INI", named by
// the callers after a class and a setting ("TTapiClient2.Height"). Every call is a complete
// open-use-close cycle, so a value written by one program is seen by the next read of any
// other using the same folder. No call raises: reads give the default, failed writes return
// false. A write creates the folder when missing; the file is written 0600 (it holds the
// enciphered pass phrase).
//
// The folder argument: empty means the settings folder set by SetUserModeFolder, or while
// none is set the per-user configuration folder (which holds the file the original kept in
// the program folder).

// The folder an empty argument stands for, with a trailing separator.
QString UserModeFolder();
// Makes the folder the settings folder, creating it when missing. When it differs from the
// current one and holds no "UserMode.INI" yet, the configuration folder's file is copied into
// it first (errors, such as a missing source, are ignored).
void SetUserModeFolder(const QString& folder);
// The INI object on folder + "UserMode.INI".
std::unique_ptr<TFastIniFile> OpenUserModeIni(const QString& folder = {});

// Texts are stored in double quotes with inner quotes doubled. A text holding a line break
// or a zero character is refused (false): it would break the file.
bool WriteUserModeString(const QString& key, const QString& value, const QString& folder = {});
bool WriteUserModeInteger(const QString& key, int value, const QString& folder = {});
bool WriteUserModeBool(const QString& key, bool value, const QString& folder = {});

// The text, unquoted; with writeBack the result is stored again in quoted form (so a missing
// key gets the default).
QString ReadUserModeString(const QString& key, const QString& defaultValue, const QString& folder = {},
                           bool writeBack = false);
// The default when the key is missing or holds no number (a quoted number included).
int ReadUserModeInteger(const QString& key, int defaultValue, const QString& folder = {}, bool writeBack = false);
bool ReadUserModeBool(const QString& key, bool defaultValue, const QString& folder = {}, bool writeBack = false);
int ReadUserModeIntegerZero(const QString& key, const QString& folder = {}, bool writeBack = false);

} // namespace qn
