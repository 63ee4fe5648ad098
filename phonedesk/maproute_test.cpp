/*
 * Tests route URL building against expected strings, the map settings round trip with no default
 * service address, and that the settings dialog opens centred.
 */
#include "phonedesk/maproute.h"
#include "phonedesk/mapsetup.h"

#include "tests/support/centredwindow.h"
#include "tests/support/tempenv.h"
#include "uikit/app/formsetuphook.h"
#include "uikit/forms/formsetup.h"

#include <gtest/gtest.h>

namespace {

using namespace qn;

TEST(MapRoute, BuildsTheRouteUrlWithUtf8Encoding)
{
    const QString base = u"http://127.0.0.1/maps/"_qs;
    const struct {
        TMapsLink link;
        QString url;
    } cases[] = {
        {{base, 2, 0, -1, {}, u"Hauptstr. 5, 12345 Berlin"_qs},
         base + u"?saddr=&daddr=Hauptstr.+5%2c+12345+Berlin&t=m"_qs},
        {{base, 2, 1, -1, u"Müllerweg 1"_qs, u"Am Ring 2\r\n10115 Berlin"_qs},
         base + u"?saddr=M%c3%bcllerweg+1&daddr=Am+Ring+2+10115+Berlin&t=k"_qs},
        {{base, 0, 3, 12, u"a&b=c"_qs, u"x"_qs}, base + u"?saddr=a%26b%3dc&daddr=x&output=js&t=p&z=12"_qs},
        {{base, 1, 7, -1, u"@!$'()*-._"_qs, {}}, base + u"?saddr=@!$'()*-._&daddr=&output=html"_qs},
        {{base, 2, 0, -1, {}, {}}, {}},
    };
    // The cases cover an empty start, UTF-8 with CR LF joining, reserved characters, kept
    // characters with an out-of-range view, and both addresses empty.
    for (const auto& c : cases)
        EXPECT_EQ(c.link.RouteUrl(), c.url) << c.url.toStdString();
}

TEST(MapRoute, SettingsRoundTripAndNoBaseAddressByDefault)
{
    test::TempEnv env;
    EXPECT_TRUE(MapBaseUrl().isEmpty());
    EXPECT_EQ(LoadMapSettings().view, 0);
    // The start address comes back with its CR LF turned into a blank, because SaveMapSettings
    // joins the lines.
    SaveMapSettings({u"Hauptstr. 1\r\nBerlin"_qs, 2});
    const TMapSettings loaded = LoadMapSettings();
    EXPECT_EQ(loaded.startAddress, u"Hauptstr. 1 Berlin"_qs);
    EXPECT_EQ(loaded.view, 2);
}

// The settings dialog opens in the middle of the screen, as every dialog of the program.
TEST(MapRoute, SettingsDialogOpensCentred)
{
    test::TempEnv env;
    TFormSetupHook setupHook;
    // The hook is set before the dialog is built, so the constructor's CallFormSetupHook reaches
    // ApplyFormSetup.
    setupHook.Set([](QWidget* form, int code) { ApplyFormSetup(form, code); });
    TMapSetup dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), u"Einstellen"_qs);
    // Centring is checked against the first monitor's work area.
    EXPECT_TRUE(test::CentredIn(dialog, ReadMonitorLayout().front().workArea)) << dialog.x() << "," << dialog.y();
}

} // namespace
