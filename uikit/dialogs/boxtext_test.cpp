/*
 * Checks PrepareBoxText against a table: the cut for 30, 21 and 22 lines, mixed break forms, a
 * trailing marker, markup left as it is, and the empty text.
 */
#include "uikit/dialogs/boxtext.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace qn {
namespace {

// Builds "1" up to count joined by the separator, so inputs and expected texts come from the same
// helper with different separators.
QString numberedLines(int count, const QString& separator)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QString::number(i);
    return lines.join(separator);
}

TEST(BoxText, LineBreaksAndTheCutAfterTwentyOneLines)
{
    const QString dots = QStringLiteral("................");
    const struct {
        const char* name;
        QString text;
        QString prepared;
    } cases[] = {
        {"30 lines keep 1 to 21, the dots and the last", numberedLines(30, QStringLiteral("\r\n")),
         numberedLines(21, QStringLiteral("<br>")) + QStringLiteral("<br>") + dots + QStringLiteral("<br>30")},
        {"exactly 21 lines are not cut", numberedLines(21, QStringLiteral("\n")), numberedLines(21, QStringLiteral("<br>"))},
        {"22 lines show 21, the dots and line 22", numberedLines(22, QStringLiteral("<BR>")),
         numberedLines(21, QStringLiteral("<br>")) + QStringLiteral("<br>") + dots + QStringLiteral("<br>22")},
        {"<br> in any case, CR LF, CR and LF mixed", QStringLiteral("a<br>b\r\nc<Br>d\re\nf"),
         QStringLiteral("a<br>b<br>c<br>d<br>e<br>f")},
        {"a lone <BR> at the end ends with an empty line", QStringLiteral("Text<BR>"), QStringLiteral("Text<br>")},
        {"markup stays", QStringLiteral("<b>Wirklich</b> beenden?"), QStringLiteral("<b>Wirklich</b> beenden?")},
        {"empty", QString(), QString()},
    };
    // Each case's name goes into the failure message, so a failing row names itself.
    for (const auto& c : cases)
        EXPECT_EQ(PrepareBoxText(c.text), c.prepared) << c.name;
}

} // namespace
} // namespace qn
