#pragma once

#include <QString>
#include <QStringList>

namespace qn {

// The registry value that names the install folder of the office database program (a line
// "<this name>=<folder>" in the QN_REGISTRY file).
inline const QString kOfficeInstallLocationValue = QStringLiteral(
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{429AD46E-6DBE-4170-B911-703FEDCF4995}_is1\\InstallLocation");

// The mandant folders of the "BASE.LST" in the office program's install folder; empty when
// the install folder is not known.
QStringList GetInstalledMandants();

} // namespace qn
