#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace qn {

// What the shell's "open" stands on: the desktop's opener for URLs and documents, and the
// start of a chosen program. Always an argument list, never a shell command line. Callers
// decide what may be opened; tests put a recorder in its place.
class IShellLauncher {
public:
    virtual ~IShellLauncher() = default;
    // Hands one target (a URL or an absolute path) to the desktop's opener as one argument.
    virtual bool OpenTarget(const QString& target, QString* errorText) = 0;
    // Starts a program (absolute path) with the given arguments, not waiting for it.
    virtual bool StartProgram(const QString& program, const QStringList& arguments, QString* errorText) = 0;
};

// The machine's launcher (xdg-open).
std::shared_ptr<IShellLauncher> SystemShellLauncher();

} // namespace qn
