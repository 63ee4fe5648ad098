#pragma once

#include <QByteArrayView>
#include <QString>

namespace qn {

// Replaces a file atomically: the data goes into a new file beside the target, which is
// flushed to disk and then renamed over the target. Until commit() succeeds the target is
// untouched; a writer destroyed without commit removes its temp file. Every step reports
// failure as an errno value (0 = done), a short write included.
class TAtomicFileWriter {
public:
    explicit TAtomicFileWriter(const QString& target);
    ~TAtomicFileWriter();
    TAtomicFileWriter(const TAtomicFileWriter&) = delete;
    TAtomicFileWriter& operator=(const TAtomicFileWriter&) = delete;

    // Creates the temp file; it gets the target's permissions, or 0666 less the umask.
    int open();
    int write(QByteArrayView data);
    int commit();

    // Writes the whole data in one go.
    static int replace(const QString& target, QByteArrayView data);

private:
    void discard();

    QByteArray m_target;
    QByteArray m_temp;
    int m_fd = -1;
};

} // namespace qn
