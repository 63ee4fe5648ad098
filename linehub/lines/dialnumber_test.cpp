/*
 * Table tests for both dial-number helpers. Each row pairs an input with the expected result, and
 * the row's input is streamed into a failing assertion.
 */
#include "linehub/lines/dialnumber.h"

#include <gtest/gtest.h>

namespace {

using namespace qn;

TEST(DialNumber, OwnCountryPrefixIsReadWhole)
{
    // The second row holds the fallbacks: empty, non-digit, zero, signed, and more than three
    // digits all give "+49".
    const std::pair<const char*, const char*> cases[] = {
        {"49", "+49"}, {"43", "+43"}, {"1", "+1"}, {"352", "+352"}, {" 420 ", "+420"},
        {"", "+49"},   {"x1", "+49"}, {"0", "+49"}, {"-7", "+49"},  {"12345", "+49"},
    };
    for (const auto& [code, prefix] : cases)
        EXPECT_EQ(GetOwnCountryPrefix(QLatin1String(code)), QLatin1String(prefix)) << code;
}

TEST(DialNumber, NormalisesTheTypedNumber)
{
    struct Case {
        const char* number;
        const char* own;
        const char* outside;
        const char* dialled;
    };
    // Traced: "0301x23" drops the x at index 4, which is still among the five free characters, and
    // keeps "23". In "030123x45" the x at index 6 ends the number. "+352 12 34" with own "+352"
    // becomes "01234", and outside prefix "9" gives "901234".
    const Case cases[] = {
        {"+49 (30) 123-456", "+49", "0", "0030123456"},
        {"+43 1 234", "+49", "0", "000431234"},
        {"030/123-456", "+49", "0", "0030123456"},
        {"030123456", "+49", "", "030123456"},
        // Letters among the first five characters are dropped; a later one ends the number.
        {"ab030123", "+49", "", "030123"},
        {"0301x23", "+49", "", "030123"},
        {"030123x45", "+49", "", "030123"},
        {"030 12[3]4", "+49", "", "0301234"},
        {"+352 12 34", "+352", "9", "901234"},
        // Nothing to dial: the outside-line prefix is not dialled alone.
        {"", "+49", "0", ""},
        {"abcde", "+49", "0", ""},
        {"Zentrale", "+49", "0", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NormalizeDialNumber(QString::fromUtf8(c.number), QLatin1String(c.own), QLatin1String(c.outside)),
                  QLatin1String(c.dialled))
            << c.number;
    }
}

} // namespace
