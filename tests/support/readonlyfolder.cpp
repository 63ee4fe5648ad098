/*
 * Sets a folder to 0555. When the thread's effective capabilities include the two that override
 * file access checks, it clears them through raw capget/capset and saves both effective words. The
 * destructor writes those words back before returning the folder to 0755.
 */
#include "tests/support/readonlyfolder.h"

#include <QFile>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qn::test {

namespace {
constexpr uint32_t kDacBits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool capabilities(__user_cap_data_struct (&data)[2], bool set)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}
} // namespace

ReadOnlyFolder::ReadOnlyFolder(const QString& path)
    : m_path(path)
{
    ::chmod(QFile::encodeName(path).constData(), 0555);
    __user_cap_data_struct data[2] = {};
    // Only effective bits change and the permitted bits stay, which is what lets the destructor
    // raise them again.
    if (capabilities(data, false) && (data[0].effective & kDacBits) != 0) {
        m_savedEffective[0] = data[0].effective;
        m_savedEffective[1] = data[1].effective;
        data[0].effective &= ~kDacBits;
        m_capsDropped = capabilities(data, true);
    }
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (m_capsDropped) {
        __user_cap_data_struct data[2] = {};
        capabilities(data, false);
        data[0].effective = m_savedEffective[0];
        data[1].effective = m_savedEffective[1];
        capabilities(data, true);
    }
    ::chmod(QFile::encodeName(m_path).constData(), 0755);
}

} // namespace qn::test
