#pragma once

#include "datagate/services/datasetretry.h"

#include <QString>

#include <exception>
#include <functional>

namespace qn {

class IClock;
class TExtensionRunner;
class TServerFolders;

// The native folder of a protocol path named by a call, created when missing; raises for a
// path that names no folder under the server root.
using TMapFolder = std::function<QString(const QString& protocolPath)>;

// What the local services take from the data connector around them: the mapping of a
// protocol folder ("ALL:\...", "MDT:\...") to a native folder (created when missing; raises
// for a path without a drive), the clock, the retry policy of data set operations and the
// runner of extension programs.
struct TServiceEnvironment {
    std::function<QString(const QString& protocolPath)> mapServerPath;
    const IClock* clock = nullptr; // null: the system clock
    TRetryPolicy retry = DataSetRetry();
    TExtensionRunner* extensions = nullptr; // the data connector's extension programs

    // Protocol paths through the server folders, with folder creation.
    static TServiceEnvironment ForFolders(const TServerFolders& folders);

    QString MapPath(const QString& protocolPath) const;
    const IClock& Clock() const;
    // The text of an error as replies carry it: engine messages cleaned, others as they are.
    static QString CleanError(const std::exception& error);
    // A line of the server log (when it is on).
    static void Log(const QString& line);
};

} // namespace qn
