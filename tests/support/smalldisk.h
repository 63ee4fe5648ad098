#pragma once

#include <QString>

namespace qn::test {

// A small disk of the test's own (tmpfs) mounted on a folder for the lifetime of the object,
// which a test fills and frees again as a user's disk fills. Needs the right to mount; without
// it Problem() says why.
class TSmallDisk {
public:
    explicit TSmallDisk(const QString& folder, int sizeKiB = 1024);
    ~TSmallDisk();
    TSmallDisk(const TSmallDisk&) = delete;
    TSmallDisk& operator=(const TSmallDisk&) = delete;

    // Empty when the disk is mounted.
    QString Problem() const { return m_problem; }
    // Takes every free byte; false when the disk still takes a small file.
    bool Fill();
    // Gives the bytes back.
    void Free();

private:
    QString m_folder;
    QString m_problem;
    bool m_mounted = false;
};

} // namespace qn::test
