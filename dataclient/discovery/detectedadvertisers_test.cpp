/*
 * Fills the list to its cap with distinct loopback senders. It then checks that a new sender is
 * refused while a known one still updates its entry in place.
 */
#include "dataclient/discovery/detectedadvertisers.h"

#include <gtest/gtest.h>

using namespace qn;
using Outcome = TDetectedAdvertisers::Outcome;

TEST(DetectedAdvertisers, OneEntryPerSenderAndAtMost32)
{
    TDetectedAdvertisers found;
    for (int i = 1; i <= TDetectedAdvertisers::kMaxEntries; ++i)
        ASSERT_EQ(found.Take(QStringLiteral("127.0.0.%1").arg(i), {QStringLiteral("s%1").arg(i), QStringLiteral("80")}),
                  Outcome::Added);
    EXPECT_EQ(found.Take(QStringLiteral("127.0.0.200"), {QStringLiteral("late"), QStringLiteral("80")}), Outcome::Refused);
    // A known sender still updates when the list is full.
    EXPECT_EQ(found.Take(QStringLiteral("127.0.0.3"), {QStringLiteral("renamed"), QStringLiteral("81")}), Outcome::Updated);
    ASSERT_EQ(found.Items().size(), TDetectedAdvertisers::kMaxEntries);
    EXPECT_EQ(found.Items()[2].name, u"renamed");
    EXPECT_EQ(found.Items()[2].port, u"81");
    // The refused sender added nothing, so the last entry is still the 32nd address.
    EXPECT_EQ(found.Items().back().address, u"127.0.0.32");
}
