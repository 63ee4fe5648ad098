#pragma once

#include <QString>

namespace qn {

// Windows drive paths ("C:\Office\M1\") as the native paths they stand for when the office
// program runs through Wine: a drive is the folder that the prefix links as
// "dosdevices/c:" (the prefix is $WINEPREFIX, else ~/.wine). The rest of the path is found
// part by part without regard to case, as Windows finds it; parts that do not exist yet are
// taken as written.
namespace DriveMap {

// "X:" alone or followed by a separator.
bool IsDrivePath(const QString& path);

// The native path (a trailing separator kept), or empty with the reason when the drive has
// no folder or the path climbs out of it with "..".
QString ToNative(const QString& windowsPath, QString* reason = nullptr);

// ToNative; a path that cannot be mapped is logged once per process, with the reason.
QString ToNativeLogged(const QString& windowsPath);

} // namespace DriveMap

} // namespace qn
