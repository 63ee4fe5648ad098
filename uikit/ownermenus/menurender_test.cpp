#include "uikit/ownermenus/menuitem.h"
#include "uikit/ownermenus/popupmenu.h"

#include <gtest/gtest.h>

#include <QImage>

namespace qn {
namespace {

QImage Grab(QMenu& menu)
{
    menu.resize(menu.sizeHint());
    return menu.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(MenuRenderSmoke, Dump)
{
    ToxPopupMenu menu;
    menu.SetOptions(TOxm::oxmCustomFont | TOxm::oxmBanner | TOxm::oxmBackground | TOxm::oxmMultiLine);
    menu.SetColor(clYellow);
    menu.Background()->SetStyle(TOxm::oxmHorzGradient);
    menu.Background()->SetGradient(RGBColor(240, 251, 255));
    menu.Banner()->SetVertical(true);
    menu.Banner()->SetCaption(QStringLiteral("Text bearbeiten"));
    menu.Banner()->SetStyle(TOxm::oxmVertGradient);
    auto* a = menu.AddItem(QStringLiteral("Ausschneiden"));
    menu.AddItem(QStringLiteral("Kopieren"))->setEnabled(false);
    menu.AddItem(QStringLiteral("-"));
    auto* c = menu.AddItem(QStringLiteral("Alles markieren"));
    c->setCheckable(true);
    c->setChecked(true);
    menu.setActiveAction(a);
    QImage image = Grab(menu);
    image.save(QStringLiteral("/tmp/menus-smoke.png"));
    EXPECT_FALSE(image.isNull());
}

} // namespace
} // namespace qn
