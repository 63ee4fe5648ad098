#pragma once

#include "datagate/retrypolicy.h"

#include <QString>

#include <exception>
#include <functional>

namespace qn {

class IClock;

// What the local services take from the data connector around them: the mapping of a
// protocol folder ("ALL:\...", "MDT:\...") to a native folder (created when missing; raises
// for a path without a drive), the cleaning of error texts, the log, the clock and the
// retry policy of data set operations.
struct TServiceEnvironment {
    std::function<QString(const QString& protocolPath)> mapServerPath;
    std::function<QString(const std::exception& error)> cleanErrorText;
    std::function<void(const QString& line)> log;
    const IClock* clock = nullptr;
    TRetryPolicy retry;

    QString MapPath(const QString& protocolPath) const;
    QString CleanError(const std::exception& error) const;
    void Log(const QString& line) const;
};

} // namespace qn
