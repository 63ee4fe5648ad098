/*
 * Chooses a theme icon for an icon number or a file name and draws it at 16 or 32 pixels. Numbers
 * pick from a fixed list of icon names; names ending in a slash get a folder icon, and other names
 * get the icon of the MIME type guessed from their extension.
 */
#include "uikit/shellicons.h"

#include <QIcon>
#include <QMimeDatabase>
#include <QPainter>

#include <array>

namespace qn {

namespace {

// Numbers address a small fixed set of common icons, as an index into the shell's list would.
constexpr std::array<QLatin1StringView, 8> numberedIcons{
    QLatin1StringView("text-x-generic"), QLatin1StringView("folder"),
    QLatin1StringView("folder-open"), QLatin1StringView("drive-harddisk"),
    QLatin1StringView("application-x-executable"), QLatin1StringView("computer"),
    QLatin1StringView("network-workgroup"), QLatin1StringView("user-trash"),
};

QIcon iconFor(const QString& value)
{
    bool isNumber = false;
    const int number = value.toInt(&isNumber);
    // Any integer maps onto the 8 names: 10 gives index 2, "folder-open", and -3 gives 3,
    // "drive-harddisk", through qAbs of the remainder.
    if (isNumber)
        return QIcon::fromTheme(numberedIcons[size_t(qAbs(number % int(numberedIcons.size())))]);
    if (value.endsWith(u'\\') || value.endsWith(u'/'))
        return QIcon::fromTheme(QStringLiteral("folder"));
    static const QMimeDatabase mimeTypes;
    // MatchExtension guesses from the name alone and never opens the file.
    const QMimeType type = mimeTypes.mimeTypeForFile(value, QMimeDatabase::MatchExtension);
    // Falls back to the type's generic icon when the theme lacks the specific one.
    return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
}

} // namespace

QSize DrawShellIcon(QPainter* painter, int x, int y, bool large, const QString& value)
{
    const int side = large ? 32 : 16;
    // With no painter, only the size is returned, for measuring.
    if (painter) {
        const QIcon icon = iconFor(value);
        // An icon the theme cannot supply draws nothing, but its size is still returned.
        if (!icon.isNull())
            icon.paint(painter, QRect(x, y, side, side));
    }
    return {side, side};
}

} // namespace qn
