#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <sys/types.h>

namespace qn {

// Replaces a file atomically: the data goes into a new file beside the target, which is
// flushed to disk and then renamed over the target. A file from a TFileStock stays without a
// name until the commit, which gives it the target's name at once when there is no such file
// yet. Until commit() succeeds the target is untouched; a writer destroyed without commit
// leaves no file behind. Every step reports failure as an errno value (0 = done), a short
// write included.
class TAtomicFileWriter {
public:
    // With a fixed mode the file gets exactly that mode, whatever the old file had.
    explicit TAtomicFileWriter(const QString& target, std::optional<mode_t> fixedMode = std::nullopt);
    ~TAtomicFileWriter();
    TAtomicFileWriter(const TAtomicFileWriter&) = delete;
    TAtomicFileWriter& operator=(const TAtomicFileWriter&) = delete;

    // Creates the temp file; it gets the fixed mode, else the target's permissions, else 0666
    // less the umask.
    int open();
    // The same with a file taken from a TFileStock (which this writer then owns): it keeps no
    // name until commit(); when it could not be named beside the target (-1, another file
    // system), open() makes one.
    int openFrom(int unnamedFd);
    int write(QByteArrayView data);
    int commit();
    // commit() then leaves the flush to disk to syncWithFolder, as handOver does.
    void syncLater() { m_flush = false; }

    // Writes the whole data in one go.
    static int replace(const QString& target, QByteArrayView data, std::optional<mode_t> fixedMode = std::nullopt);
    // Written and renamed into place like a replace, without the flush to disk: for a file
    // that another program takes from the temp folder and that is removed afterwards, or for
    // one made to outlive a crash later by syncWithFolder (its readers may start at once).
    static int handOver(const QString& target, QByteArrayView data);
    // Makes a file written without the flush outlive a crash: its data, then the folder entry
    // that names it (a new name or a rename lasts only once its folder is synced).
    static int syncWithFolder(const QString& file);
    // Syncs a folder, so that the entries made in it outlive a crash.
    static int syncFolder(const QString& folder);

private:
    void discard();
    int takeMode();
    int closeFile();
    int nameUnnamed(bool* atTarget);


    QByteArray m_target;
    QByteArray m_temp; // the named temp file; empty while the file has no name
    std::optional<mode_t> m_fixedMode;
    int m_fd = -1;
    bool m_unnamed = false; // m_fd is a file of a stock, named by commit()
    bool m_flush = true;
};

} // namespace qn
