/*
 * Checks RowHintText against a table of mini-HTML inputs and the plain hints they must give.
 */
#include "phonedesk/databinding/rowhint.h"

#include <gtest/gtest.h>

using namespace qn;

TEST(RowHintText, LineBreaksStayTagsGoAndEscapedValuesReadBack)
{
    // The fourth case reads an entity once only, so "&amp;lt;" gives "&lt;"; the fifth keeps an
    // unclosed "<".
    const struct {
        const char* html;
        const char* hint;
    } cases[] = {
        {"<b>Meier</b><br>0301", "Meier\n0301"},
        {"<B>A</B><BR/>b<br />c", "A\nb\nc"},
        {"<font color=\"red\">M&amp;M &lt;GmbH&gt;</font>", "M&M <GmbH>"},
        {"O&#39;Brien &quot;Bob&quot;&nbsp;&amp;lt;", "O'Brien \"Bob\" &lt;"},
        {"a < b", "a < b"},
        {"  <br>x<br>  ", "x"},
        {"", ""},
    };
    // Streaming the input makes a failing case name itself.
    for (const auto& c : cases)
        EXPECT_EQ(RowHintText(QString::fromUtf8(c.html)), QString::fromUtf8(c.hint)) << c.html;
}
