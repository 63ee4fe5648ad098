#pragma once

#include <QString>

#include <cstdint>

namespace qn::test {

// Makes a folder read-only (0555) for the lifetime of the object. When the process may
// override file permissions (tests running as root), that power is dropped for the calling
// thread meanwhile, so writes into the folder really fail.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& path);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    QString m_path;
    bool m_capsDropped = false;
    uint32_t m_savedEffective[2] = {0, 0};
};

} // namespace qn::test
