/*
 * Reads the host name with gethostname and the effective user's name from the password database
 * with getpwuid_r, returning fixed German texts when a call fails or gives an empty name.
 */
#include "platform/system/systemnames.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace qn {

QString GetComputerNameText()
{
    char name[256] = {};
    // Passing one byte less keeps the buffer's last zero in place, so a cut name still ends.
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return QStringLiteral("Unbekannter Computer");
    return QString::fromLocal8Bit(name);
}

QString GetUserNameText()
{
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when there is no limit, and 16384 bytes are used then.
    std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name
        || found->pw_name[0] == '\0')
        return QStringLiteral("Unbekannter Benutzer");
    return QString::fromLocal8Bit(found->pw_name);
}

} // namespace qn
