#pragma once

#include <QString>

namespace qn {

// The session id that names a program's datagate pipes. It is made once per process and
// kept. A debug session hands an id from datagate to the next client through "Debug.txt" in
// the per-user temp folder "QNTempDir/IPCDebug/".
namespace SessionId {

// Server mode (datagate): a given id other than "DEBUG" is taken; "DEBUG" makes a new one
// and writes it as the only line of the debug file. Client mode: the first line of the debug
// file when there is one (a debug session; the file is deleted), else a new id. Once an id is
// known it is returned unchanged. An id read from the debug file that is not of the id form
// is ignored.
QString Get(bool serverMode, const QString& givenId = {});
bool IsDebugSession();

// A fresh id: the GUID's first 32-bit part, "-", the second and third 16-bit parts each
// followed by "-", then its last eight bytes, all unsigned decimal, the bytes run together.
QString NewId();
// True for texts of the form NewId makes; only such ids may name pipes and lock files.
bool IsIdForm(const QString& text);

QString DebugFilePath();

// Forgets the process's id, so that tests can play several processes.
void ResetForTests();

} // namespace SessionId

} // namespace qn
