#pragma once

#include "foundation/base/retrypolicy.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>
#include <optional>
#include <sys/types.h>

class QFile;

namespace qn {

// File I/O that waits while another program holds the file (see TRetryPolicy). Failures
// raise EInOutError (opening: EFCreateError) with the system's error number; nothing is
// reported as done that was not.

// The whole file into data. A missing file is no error: false, data unchanged.
bool LoadStreamFromFileRetry(QByteArray& data, const QString& file, const TRetryPolicy& policy = {});

// Replaces the file atomically: written beside it, then renamed over it, so a failed save
// leaves the old file as it was. An existing file keeps its permissions. Nothing to retry:
// a reader holding the old file does not block the rename.
// With a fixed mode the file gets exactly that mode.
void SaveStreamToFileRetry(QByteArrayView data, const QString& file, std::optional<mode_t> fixedMode = std::nullopt);

// Opens the file in the mode (WriteOnly creates it); the caller owns the result.
std::unique_ptr<QFile> OpenFileStreamRetry(const QString& file, QIODevice::OpenMode mode,
                                           const TRetryPolicy& policy = {});

// Copies in blocks of 61440 bytes into an atomically replaced target whose folder is
// created first. CopyFileRetry retries opening the source; CopyFileForced does not, shows
// the busy cursor and lets windows repaint after the first and every 1000th further block.
void CopyFileRetry(const QString& source, const QString& target, const TRetryPolicy& policy = {});
void CopyFileForced(const QString& source, const QString& target);

} // namespace qn
