#pragma once

#include <QString>
#include <QStringList>

namespace qn {

// Starts a program by its absolute path with an argument list, never through a shell.
// Without wait it runs detached (through the platform launcher, which can end it later); with wait the call returns when it has ended, letting
// windows repaint every 100 ms meanwhile, and exitCode receives its exit code. Returns the
// process id, 0 when the program could not be started (a relative path is refused).
qint64 RunProgram(const QString& program, const QStringList& arguments, bool wait, int* exitCode = nullptr);

} // namespace qn
