#pragma once

#include <QString>
#include <QStringList>

namespace qn {

// The registry value that names the install folder of the office database program (a line
// "<this name>=<folder>" in the QN_REGISTRY file).
inline const QString kOfficeInstallLocationValue = QStringLiteral(
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{429AD46E-6DBE-4170-B911-703FEDCF4995}_is1\\InstallLocation");

// The mandant folders of the "BASE.LST" in the office program's install folder, as the list
// names them (often Windows drive paths); empty when the install folder is not known.
QStringList GetInstalledMandants();

// A folder as the office program names it ("\\" separators, maybe a drive path) as a native
// path; empty when its drive cannot be mapped (logged once).
QString NativeFolder(const QString& folder);

// The same folders as native paths: drive paths mapped, a path that cannot be mapped logged
// once and left out, relative ones left out.
QStringList InstalledMandantRoots();

} // namespace qn
