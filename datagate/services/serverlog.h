#pragma once

#include "ipc/threadstrings.h"

#include <QString>

#include <memory>

namespace qn {

// The optional log "QNCSLOG.TXT" of datagate: lines "date time=text", kept in memory and
// saved when the program ends. It holds SQL with numbers and search texts, so it lies in the
// per-user client root and only its owner may read it (0600).
class TServerLog {
public:
    static constexpr int kMaxLinesKept = 10000;

    // Loads the file (emptied when it holds more than kMaxLinesKept lines) and starts logging.
    // Once per process; later calls do nothing.
    static void Enable();
    static bool Enabled();
    // Appends a line when the log is on; CR LF in the text becomes a blank.
    static void Log(const QString& text);
    // Writes the whole log to its file (atomically, 0600).
    static bool Save();
    static QString FilePath();

    // Tests: forget the log without saving it.
    static void ResetForTests();
};

} // namespace qn
