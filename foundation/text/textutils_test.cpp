/*
 * Table-driven gtest cases fix the edge behaviour of the text helpers. They cover SplitString
 * limits and padding, one-pass case-insensitive replacement, FilterChars classes, the "1"/"0"
 * flags and StripHtml. S reads the source literals as UTF-8, and u8 turns results back so they can
 * be compared with those literals.
 */
#include "foundation/text/textutils.h"

#include "tests/support/oraclefixture.h"

#include <gtest/gtest.h>

namespace {

using namespace qn;
using test::u8;

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(TextUtils, SplitString)
{
    // Each case gives separator, text, maxCount, finalLength and the expected parts.
    const struct { const char* sep; const char* text; int max; int len; QStringList parts; } cases[] = {
        {";", ";a;;b;", 0, 0, {S(""), S("a"), S(""), S("b")}},
        {";", "a;b;c", 2, 0, {S("a"), S("b;c")}},
        {";", "a;b;c", 1, 0, {S("a;b;c")}},
        {"", "a;b", 0, 0, {S("a;b")}},
        {";", "", 0, 3, {}},
        {";", "a", -1, 0, {}},
        {"=", "pattern=name=flags=x", 0, 3, {S("pattern"), S("name"), S("flags")}},
        {"=", "pattern=name", 0, 3, {S("pattern"), S("name"), S("")}},
        {"', '", "a', 'b', 'c", 0, 0, {S("a"), S("b"), S("c")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitString(S(c.sep), S(c.text), c.max, c.len), c.parts) << c.text << " / " << c.sep;
}

TEST(TextUtils, ReplaceAllIgnoreCaseAndLineBreakMarkers)
{
    QString text = S("a<BR>b<br>c<Br><bR>");
    ReplaceAllIgnoreCase(text, S("<br>"), S("<br><br>"));
    // Four markers in mixed case each become two; the inserted ones are not searched again, or the
    // loop would never end.
    EXPECT_EQ(u8(text), "a<br><br>b<br><br>c<br><br><br><br>"); // never searched again
    QString umlaut = S("Ä ä");
    // "Ä" is not folded to "ä", so only the lowercase one is replaced.
    ReplaceAllIgnoreCase(umlaut, S("ä"), S("x")); // only ASCII letters fold
    EXPECT_EQ(u8(umlaut), "Ä x");
    QString empty;
    ReplaceAllIgnoreCase(empty, S("a"), S("b"));
    EXPECT_TRUE(empty.isEmpty());

    EXPECT_EQ(u8(LineBreaksFromMarker(S("Zeile 1<BR>Zeile 2<br>"), S("<br>"))), "Zeile 1\r\nZeile 2\r\n");
    // The bare LF between b and c is not a CR LF pair and stays.
    EXPECT_EQ(u8(LineBreaksToMarker(S("a\r\nb\nc\r\n"), S("<br>"))), "a<br>b\nc<br>");
}

TEST(TextUtils, ReplaceAllIgnoreCaseFindsEachMatchOnce)
{
    const struct {
        const char* text;
        const char* pattern;
        const char* replacement;
        const char* result;
    } cases[] = {
        {"[NAME] ruft an", "[name]", "Anna", "Anna ruft an"},
        {"ohne Platzhalter", "[NAME]", "Anna", "ohne Platzhalter"},
        {"aaa", "aa", "b", "ba"},
        {"xAbAbx", "ab", "", "xx"},
        {"[nam", "[NAME]", "Anna", "[nam"},
        {"[NAME]", "[NAME]", "[NAME][NAME]", "[NAME][NAME]"},
    };
    for (const auto& c : cases) {
        QString text = S(c.text);
        ReplaceAllIgnoreCase(text, S(c.pattern), S(c.replacement));
        EXPECT_EQ(u8(text), c.result) << c.text << " / " << c.pattern;
    }
}

TEST(TextUtils, FilterCharsAndFlags)
{
    EXPECT_EQ(u8(FilterChars(S("+49 (030) 123-45"), ccDigits, QString(), QChar())), "4903012345");
    // "1" is not in a chosen class and "ü" is not ASCII, so both become "_"; "-" is kept as an
    // extra.
    EXPECT_EQ(u8(FilterChars(S("Ab-1ü"), ccLower | ccUpper, S("-"), QLatin1Char('_'))), "Ab-__");
    EXPECT_TRUE(StrIsOne(S("1")));
    for (const char* other : {"", "01", " 1", "true"})
        EXPECT_FALSE(StrIsOne(S(other))) << other;
    EXPECT_EQ(u8(BoolToOneZero(true) + BoolToOneZero(false)), "10");
    EXPECT_EQ(StrToFloatZero(S("1,5")), 1.5);
    // A point is not taken as the decimal sign, so the fallback 0 comes back.
    EXPECT_EQ(StrToFloatZero(S("1.5")), 0.0);
}

TEST(TextUtils, StripHtml)
{
    const struct { const char* html; const char* plain; } cases[] = {
        {"<b><i>Hallo</i></b> Welt", "Hallo Welt"},
        {"  <FONT color=\"#FF0000\">rot</FONT>&NBSP;  ", "rot"},
        {"a\r\n\r\nb<BR>c", "a\r\nbc"},
        {"&quot;x&quot; &amp; &lt;y", "x  y"},
        {"1 < 2", "1 < 2"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(u8(StripHtml(S(c.html))), c.plain) << c.html;
}

} // namespace
