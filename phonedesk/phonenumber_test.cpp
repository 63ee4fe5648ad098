/*
 * Checks ExtractPhoneNumber on texts with and without letters, runs split by blanks, equal and
 * unequal runs, backslash separators and texts with no number.
 */
#include "phonedesk/phonenumber.h"

#include <gtest/gtest.h>

namespace {

TEST(ExtractPhoneNumber, TakesTheDialableNumberOutOfFreeText)
{
    const struct {
        const char16_t* text;
        const char16_t* number;
    } cases[] = {
        {u"Müller 017/123-456 (mobil)", u"017123456"},
        {u"017 123 456", u"017123456"},
        {u"+49 (30) 123", u"+4930123"},
        {u"Tel. 030-12 Fax 040-123", u"040123"},  // the longer run wins
        {u"Tel 030-1 Fax 040-2", u"0301"},        // of equal runs the first
        {u"Firma ABC", u""},
        {u"  ", u""},
        {u"Büro\\Zentrale 089\\555", u"089555"},
    };
    for (const auto& c : cases) {
        // The input text is printed on failure so the failing case can be told apart.
        EXPECT_EQ(qn::ExtractPhoneNumber(QString::fromUtf16(c.text)), QString::fromUtf16(c.number))
            << QString::fromUtf16(c.text).toStdString();
    }
}

} // namespace
