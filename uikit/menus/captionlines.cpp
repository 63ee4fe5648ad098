/*
 * Converts between a menu caption and its lines, with "||" as the line break in both directions.
 */
#include "uikit/menus/captionlines.h"

namespace qn {

QStringList CaptionLines(const QString& caption)
{
    return caption.split(QStringLiteral("||"));
}

QString LinesToCaption(QStringList lines)
{
    // Only a trailing empty line is dropped, and only when there is more than one line: {"a", ""}
    // gives "a", while {""} gives an empty caption.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(QStringLiteral("||"));
}

QString MultiLineCaption(const QString& caption)
{
    QString text = caption;
    return text.replace(QStringLiteral("||"), QStringLiteral("\n"));
}

} // namespace qn
