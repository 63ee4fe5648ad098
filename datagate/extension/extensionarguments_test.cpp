/*
 * Checks the parameter splitting against a table of parameters and expected argument lists, naming
 * the failing parameter in each message.
 */
#include "datagate/extension/extensionarguments.h"

#include <gtest/gtest.h>

using namespace qn;
using namespace Qt::StringLiterals;

TEST(ExtensionArguments, ParameterBecomesAnArgumentList)
{
    struct Case {
        QString parameter;
        QStringList arguments;
    };
    // The cases cover trimming, empty and blank texts, an empty quoted argument and quotes glued
    // to plain text ("a\"b c\"d" gives one "ab cd"). They also cover doubled quotes, a backslash
    // kept before the closing quote, an unclosed quote and a tab as separator.
    const Case cases[] = {
        {u"zwei Worte"_s, {u"zwei Worte"_s}},
        {u"  eins  "_s, {u"eins"_s}},
        {{}, {QString()}},
        {u"   "_s, {QString()}},
        // Shell characters are plain text: nothing reads them.
        {u"a; rm -rf / $(x) `y` | z"_s, {u"a; rm -rf / $(x) `y` | z"_s}},
        {u"\"a b\" c"_s, {u"a b"_s, u"c"_s}},
        {u"\"\" x"_s, {QString(), u"x"_s}},
        {u"a\"b c\"d"_s, {u"ab cd"_s}},
        {u"\"sagt \"\"hallo\"\"\""_s, {u"sagt \"hallo\""_s}},
        {u"\"C:\\Daten\\\" -v"_s, {u"C:\\Daten\\"_s, u"-v"_s}},
        {u"x \"offen bis zum Ende"_s, {u"x"_s, u"offen bis zum Ende"_s}},
        {u"\"a\"\t\"b\""_s, {u"a"_s, u"b"_s}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtensionArguments(c.parameter), c.arguments) << qPrintable(c.parameter);
}
