#pragma once

#include <QtGlobal>

namespace qn {

// Whether a process of this machine still runs; stale record locks of ended programs go.
bool ProcessAlive(qint64 pid);

} // namespace qn
