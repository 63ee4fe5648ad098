/*
 * Builds route links for a configured map web service and opens them through the shell. The start
 * address and the view are kept in UserMode settings through LoadMapSettings and SaveMapSettings.
 * ShowMapRoute combines them with MapBaseUrl into a TMapsLink, whose RouteUrl encodes both
 * addresses with UrlEncodeText. The URL must then pass CheckShellTarget before the launcher opens
 * it.
 */
#include "phonedesk/maproute.h"

#include "foundation/shell/shelltarget.h"
#include "foundation/ini/usermode.h"
#include "phonedesk/mapsetup.h"
#include "platform/processes/shelllauncher.h"
#include "uikit/dialogs/messageboxes.h"

namespace qn {

namespace {

const QString kStartAddress = QStringLiteral("Googlemaps.Startadress");
const QString kOptions = QStringLiteral("Googlemaps.Options");
const QString kBaseUrl = QStringLiteral("Googlemaps.BaseUrl");

// Only CR LF pairs become a blank, and a lone CR or LF stays. This keeps a stored start address on
// one line and joins multi-line addresses inside the URL.
QString OneLine(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return text;
}

} // namespace

TMapSettings LoadMapSettings()
{
    TMapSettings settings;
    settings.startAddress = ReadUserModeString(kStartAddress, {}, {}, true);
    settings.view = ReadUserModeInteger(kOptions, 0, {}, true);
    return settings;
}

void SaveMapSettings(const TMapSettings& settings)
{
    WriteUserModeString(kStartAddress, OneLine(settings.startAddress));
    WriteUserModeInteger(kOptions, settings.view);
}

QString MapBaseUrl()
{
    QString url = ReadUserModeString(kBaseUrl, {}, {}, true).trimmed();
    // A trailing slash is added so the query can follow directly. An empty address stays empty,
    // and ShowMapRoute treats that as no service being set.
    if (!url.isEmpty() && !url.endsWith(u'/'))
        url += u'/';
    return url;
}

QString UrlEncodeText(const QString& text)
{
    static const QByteArray kept = "@!$'()*-._";
    QString encoded;
    // Encoding works per UTF-8 byte, so ü becomes %c3%bc and a comma becomes %2c.
    for (const char byte : text.toUtf8()) {
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || kept.contains(byte))
            encoded += QLatin1Char(byte);
        else if (c == ' ')
            encoded += u'+';
        else
            encoded += QStringLiteral("%%1").arg(c, 2, 16, QLatin1Char('0'));
    }
    return encoded;
}

QString TMapsLink::RouteUrl() const
{
    // If only one address is empty, the URL is still built, with an empty saddr or daddr value.
    if (start.isEmpty() && destination.isEmpty())
        return {};
    QString url = baseUrl + QStringLiteral("?saddr=") + UrlEncodeText(OneLine(start)) + QStringLiteral("&daddr=")
                + UrlEncodeText(OneLine(destination));
    // outputMode 2, which is the default, and any value other than 0 or 1 add no output parameter.
    // For example, outputMode 0 with view 3 and zoom 12 ends in &output=js&t=p&z=12.
    if (outputMode == 0)
        url += QStringLiteral("&output=js");
    else if (outputMode == 1)
        url += QStringLiteral("&output=html");
    static const char* const views[] = {"&t=m", "&t=k", "&t=h", "&t=p"};
    // A view outside 0 to 3 adds no t parameter.
    if (view >= 0 && view <= 3)
        url += QLatin1String(views[view]);
    if (zoom >= 0)
        url += QStringLiteral("&z=") + QString::number(zoom);
    return url;
}

void ShowMapRoute(const QString& address, const std::shared_ptr<IShellLauncher>& launcher, QWidget* parent)
{
    // An empty address opens the settings dialog modally instead of a route.
    if (address.isEmpty()) {
        TMapSetup dialog(parent);
        dialog.exec();
        return;
    }
    const QString base = MapBaseUrl();
    if (base.isEmpty()) {
        ShowMessageBox(QStringLiteral("Kein Kartendienst eingestellt.<br>Bitte die Adresse des Dienstes unter "
                                      "<b>Googlemaps.BaseUrl</b> in <b>UserMode.INI</b> eintragen."));
        return;
    }
    const TMapSettings settings = LoadMapSettings();
    TMapsLink link;
    link.baseUrl = base;
    link.view = settings.view;
    link.start = settings.startAddress;
    link.destination = address;
    // The link keeps TMapsLink's defaults, so it has no output or zoom parameter, and only a
    // target that CheckShellTarget allows is opened.
    const TShellTarget target = CheckShellTarget(link.RouteUrl());
    QString error;
    // A refused target, a missing launcher and a failed open all show the same message, and the
    // launcher's error text is not shown.
    if (!target.allowed || !launcher || !launcher->OpenTarget(target.argument, &error))
        ShowMessageBox(QStringLiteral("Die Karte konnte nicht geöffnet werden."));
}

} // namespace qn
