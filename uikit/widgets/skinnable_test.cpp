/*
 * Checks that applying the look properties to a form colours a panel and a flat button on it and
 * sets their fonts.
 */
#include "uikit/look/lookapply.h"
#include "uikit/widgets/flatbutton.h"
#include "uikit/widgets/panel.h"
#include "tests/support/tempenv.h"

#include <gtest/gtest.h>

namespace {

using namespace qn;

TEST(Skinnable, PanelsAndFlatButtonsTakeThePastellLook)
{
    test::TempEnv env;
    QWidget form;
    auto* panel = new TPanel(&form);
    auto* button = new TFlatButton(QStringLiteral("W\u00e4hlen"), panel);
    SetProperties(&form);
    EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(255, 255, 255));
    EXPECT_EQ(panel->font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(button->palette().color(QPalette::Button), QColor(0xFF, 0xE1, 0x79));
    // Color() holds red in the low byte: red 0xFF, green 0xE1 and blue 0x79 read back as
    // 0x0079E1FF.
    EXPECT_EQ(button->Color(), 0x0079E1FFu);
    EXPECT_EQ(button->font().family(), QStringLiteral("Tahoma"));
}

} // namespace
