#include "platform/system/usercountrycode.h"

#include <langinfo.h>
#include <locale.h>

namespace qn {

QString UserCountryCallingCode()
{
    // A locale object of its own, so the process locale stays untouched.
    locale_t locale = newlocale(LC_TELEPHONE_MASK, "", static_cast<locale_t>(nullptr));
    if (!locale)
        return {};
    const QString code = QString::fromLocal8Bit(nl_langinfo_l(_NL_TELEPHONE_INT_PREFIX, locale)).trimmed();
    freelocale(locale);
    return code;
}

} // namespace qn
