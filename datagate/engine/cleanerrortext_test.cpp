/*
 * Checks CleanErrorText against fixed cases: engine messages lose their marks and have blank pairs
 * turned into "|", while the same text marked as not from the engine comes back untouched.
 */
#include "datagate/engine/cleanerrortext.h"

#include <gtest/gtest.h>

using namespace qn;

TEST(CleanErrorText, EngineMessagesLoseVendorMarks)
{
    const struct {
        const char* message;
        bool engine;
        const char* expected;
    } cases[] = {
        {"[Advantage SQL Engine]  Tabelle fehlt", true, "Error: |Tabelle fehlt"},
        {"[iAnywhere Solutions][ADVANTAGE SQL Engine] AQE Error: State = 42000;   NativeError = 2115", true,
         "Error: | 42000 2115"},
        {"query: error    x", true, "Error: ||x"},
        {"[Advantage SQL Engine]  Tabelle fehlt", false, "[Advantage SQL Engine]  Tabelle fehlt"},
    };
    // Each message is streamed into its failure, so a failing case names its input.
    for (const auto& c : cases)
        EXPECT_EQ(CleanErrorText(QString::fromUtf8(c.message), c.engine), QString::fromUtf8(c.expected)) << c.message;
}
