#pragma once

#include <QStringList>

namespace qn::test {

// Records, while it lives, which files and folders the process syncs (fsync, fdatasync), by
// their canonical paths in order; the syncs themselves still happen. One at a time.
class TSyncRecorder {
public:
    TSyncRecorder();
    ~TSyncRecorder();
    TSyncRecorder(const TSyncRecorder&) = delete;
    TSyncRecorder& operator=(const TSyncRecorder&) = delete;

    QStringList Synced() const;
    // The path as the recorder writes it.
    static QString Canonical(const QString& path);
};

} // namespace qn::test
