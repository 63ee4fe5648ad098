/*
 * Turns the port field's text into a port: text that is no number becomes the default port before
 * the range check.
 */
#include "tools/linesetup/fritzrc.h"

#include "foundation/text/numbertext.h"

namespace qn {

qint32 PortFromText(const QString& text)
{
    return TLocalSetup::PortOrDefault(StrToIntDef(text.trimmed(), TLocalSetup::kDefaultFritzPort));
}

} // namespace qn
