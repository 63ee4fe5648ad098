/*
 * Feeds each case's receives into a fresh 20-byte-cap buffer and compares the lines collected over
 * all of them.
 */
#include "linehub/lines/linebuffer.h"

#include <gtest/gtest.h>

namespace {

using namespace qn;

TEST(LineBuffer, CollectsLinesAcrossReceives)
{
    struct Case {
        const char* name;
        std::vector<QByteArray> receives;
        QList<QByteArray> lines;
    };
    const QByteArray longLine(30, 'x');
    // "\n\r\n\n" gives three empty lines because the LF after the CR is swallowed. In "overlong
    // across receives" skipping runs through "more" and "rest" until the LF, so only "next"
    // survives.
    const Case cases[] = {
        {"one line", {"a;RING;1;\r\n"}, {"a;RING;1;"}},
        {"cut in two", {"a;RI", "NG;1;\n"}, {"a;RING;1;"}},
        {"several in one", {"a\nb\r\nc\rd\n"}, {"a", "b", "c", "d"}},
        {"CR LF cut between receives", {"a\r", "\nb\n"}, {"a", "b"}},
        {"unended tail waits", {"a\nb"}, {"a"}},
        {"empty lines count", {"\n\r\n\n"}, {"", "", ""}},
        {"overlong dropped, next kept", {longLine + "\ngood\n"}, {"good"}},
        {"overlong across receives", {longLine.left(10), longLine + "more", "rest\nnext\n"}, {"next"}},
        {"exactly the cap", {QByteArray(20, 'y') + "\n"}, {QByteArray(20, 'y')}},
    };
    for (const Case& c : cases) {
        TLineBuffer buffer(20);
        QList<QByteArray> lines;
        for (const QByteArray& receive : c.receives)
            lines += buffer.Append(receive);
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

TEST(LineBuffer, ClearForgetsTheUnendedLine)
{
    TLineBuffer buffer;
    // Without Clear, the next line would come out as "halfline".
    buffer.Append("half");
    buffer.Clear();
    EXPECT_EQ(buffer.Append("line\n"), QList<QByteArray>{"line"});
}

} // namespace
