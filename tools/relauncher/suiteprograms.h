#pragma once

#include <QString>

namespace qn {

// The registry value (in the QN_REGISTRY file) that names the folder the suite was installed to.
inline const QString kSuiteInstallLocationValue = QStringLiteral(
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\'6189DA20-AD0D-41AF-B214-083D249CC1F6'_is1"
    "\\InstallLocation");

// The configured install folder, or empty.
QString GetInstallFolder();

// A program of the suite as relauncher starts it: its absolute path, or a German text saying
// why it cannot be started.
struct TSuiteProgram {
    QString path;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Without a configured folder the program lies in relauncher's own folder (never found through
// the search path). A configured folder must be an absolute path and hold the program as an
// executable file.
TSuiteProgram ResolveSuiteProgram(const QString& installFolder, const QString& ownFolder, const QString& fileName);

} // namespace qn
