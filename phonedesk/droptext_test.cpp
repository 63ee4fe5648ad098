#include "phonedesk/droptext.h"

#include <QMimeData>
#include <gtest/gtest.h>

namespace {

TEST(DropText, RemovesEveryLineBreakOfTheDroppedText)
{
    const struct {
        QString dropped;
        QString field;
    } cases[] = {
        {u"Müller\r\n030 123"_qs, u"Müller030 123"_qs},
        {u"Müller\n030 123\n"_qs, u"Müller030 123"_qs},
        {u"a\rb\n\nc"_qs, u"abc"_qs},
        {u"0171 234"_qs, u"0171 234"_qs},
    };
    for (const auto& c : cases) {
        QMimeData data;
        data.setText(c.dropped);
        EXPECT_EQ(qn::DropTextForNumberField(data), c.field) << c.dropped.toStdString();
    }
    QMimeData empty;
    EXPECT_TRUE(qn::DropTextForNumberField(empty).isEmpty());
}

} // namespace
