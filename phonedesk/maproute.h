#pragma once

#include <QString>

#include <memory>

class QWidget;

namespace qn {

class IShellLauncher;

// "Googlemaps.Startadress" and "Googlemaps.Options" (the view).
struct TMapSettings {
    QString startAddress;
    int view = 0;
};
TMapSettings LoadMapSettings();
void SaveMapSettings(const TMapSettings& settings);
// The map service's address ("Googlemaps.BaseUrl"), empty unless the user set one: no
// default contacts an outside address.
QString MapBaseUrl();

// Text for a URL query: UTF-8 bytes, letters, digits and @ ! $ ' ( ) * - . _ kept, a blank
// as "+", every other byte as "%" and two lower-case hex digits.
QString UrlEncodeText(const QString& text);

// The route from a start to a destination address in the map service.
struct TMapsLink {
    QString baseUrl;     // ends with "/"
    int outputMode = 2;  // 0 js, 1 html, 2 none
    int view = 0;        // 0 map, 1 satellite, 2 hybrid, 3 terrain
    int zoom = -1;       // none below 0
    QString start;
    QString destination;
    // Empty when both addresses are.
    QString RouteUrl() const;
};

// Opens the route to the address through the shell, or the settings dialog when the address
// is empty. Without a base address a German hint says where to set it.
void ShowMapRoute(const QString& address, const std::shared_ptr<IShellLauncher>& launcher, QWidget* parent);

} // namespace qn
