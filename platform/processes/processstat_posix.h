#pragma once

#include <QByteArray>
#include <QList>

namespace qn {

// Fields of /proc/<pid>/stat after the command name: [0] is the state, [19] the start time.
// Empty when the process or /proc is not there.
QList<QByteArray> ProcessStatFields(qint64 pid);

} // namespace qn
