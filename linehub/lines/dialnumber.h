#pragma once

#include <QString>

namespace qn {

// "+" and the country calling code read whole from the locale's text ("49", "352"); "+49"
// when the text is not a country code.
QString GetOwnCountryPrefix(const QString& localeCallingCode);

// The text to dial for a number as the user typed it: separators and stray characters
// dropped, the own country prefix turned into "0", any other "+" into "00", and the
// outside-line prefix put in front. Empty when the number holds no digits to dial, so that
// the outside-line prefix is never dialled alone.
QString NormalizeDialNumber(const QString& number, const QString& ownCountryPrefix,
                            const QString& outsideLinePrefix);

} // namespace qn
