#pragma once

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>
#include <sys/types.h>

namespace qn {

// Files made ahead for writers that put new files into folders (TAtomicFileWriter::openFrom),
// so that a writer does not wait while the file system looks for a free inode: on ext4 that
// search is slow in a group where many files were deleted recently. The files have no name
// until their writer commits them, so a crash leaves nothing of them behind. Two are kept, for the
// file system of the folder they were last taken for, made on a thread of its own: one is still
// there when a writer comes before the file taken last has been made again. The thread runs
// as a batch thread, so that waking it does not hold up the writer that took a file.
class TFileStock {
public:
    TFileStock() = default;
    ~TFileStock();
    TFileStock(const TFileStock&) = delete;
    TFileStock& operator=(const TFileStock&) = delete;

    // A descriptor (the caller's to close) of a file without a name on the folder's file
    // system, open for reading and writing, or -1 when none is kept for it. Either way the
    // next one is made in this folder.
    int take(const QString& folder);
    // Gives a file taken from a stock the name path (which must not exist yet); 0 or errno.
    static int name(int fd, const QByteArray& path);
    // Whether name() can put the file into the folder: it lies on the same mount.
    static bool canName(int fd, const QByteArray& folder);

private:
    void run();

    static constexpr size_t kKept = 2;

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::thread m_thread;
    QByteArray m_folder; // where the next files are made; empty: enough are kept
    std::vector<int> m_fds;
    dev_t m_device = 0; // of the kept files
    bool m_stop = false;
};

} // namespace qn
