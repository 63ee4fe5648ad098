#pragma once

#include <QString>

#include <functional>

class QMenu;
class QWidget;

namespace qn {

// The notifier's context menu, built anew for every popup: the banner "Aus!" as a disabled
// caption, then the item that asks for the hide time. Items carry their tag as data and
// report it when chosen. A plain menu for now; the owner-drawn edit menu can take its place
// by building its items here.
enum class TNotifierMenuTag : int { AskHideTime = 1 };

inline const QString kNotifierMenuBanner = QStringLiteral("Aus!");
// The item's caption in the menus' mini-HTML; a plain menu shows its text.
inline const QString kAskHideTimeCaption = QStringLiteral("</b>Fenster bei<br><b>Anwesenheit</b><br>ausblenden<b>");

QMenu* BuildNotifierMenu(QWidget* parent, std::function<void(TNotifierMenuTag tag)> chosen);

} // namespace qn
