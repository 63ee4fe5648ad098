#pragma once

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <sys/types.h>

namespace qn {

// Files made ahead for writers that put new files into folders (TAtomicFileWriter::openFrom),
// so that a writer does not wait while the file system looks for a free inode: on ext4 that
// search is slow in a group where many files were deleted recently. The files have no name
// until they are taken, so a crash leaves nothing of them behind. One file is kept, for the
// file system of the folder it was last taken for; the next is made on a thread of its own.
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

private:
    void run();

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::thread m_thread;
    QByteArray m_folder; // where the next file is made; empty: none asked for
    int m_fd = -1;
    dev_t m_device = 0;
    bool m_stop = false;
};

} // namespace qn
