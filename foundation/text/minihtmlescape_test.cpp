/*
 * Table test of EscapeMiniHtml for markup characters, every line-break form and the empty text.
 */
#include "foundation/text/minihtmlescape.h"

#include <gtest/gtest.h>

namespace {

using qn::EscapeMiniHtml;

TEST(MiniHtmlEscape, MarkupCharactersAndLineBreaks)
{
    // Two CR LF pairs must give exactly two breaks. A written entity is escaped again, so it stays
    // literal text.
    const struct {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"plain Müller", "plain Müller"},
        {"<b>bold</b>", "&lt;b&gt;bold&lt;/b&gt;"},
        {"A & B \"C\"", "A &amp; B &quot;C&quot;"},
        {"&lt;", "&amp;lt;"}, // an entity written by the outside stays text
        {"a\r\nb\nc\rd", "a<br>b<br>c<br>d"},
        {"\r\n\r\n", "<br><br>"},
        {"<a href=\"x\">", "&lt;a href=&quot;x&quot;&gt;"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeMiniHtml(QString::fromUtf8(c.text)), QString::fromUtf8(c.escaped)) << c.text;
}

} // namespace
