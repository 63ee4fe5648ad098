/*
 * Maps scale levels to their percent and menu font size, and parses scale file values; anything
 * unparsable or outside 0..2, e.g. "3", gives level 0.
 */
#include "uikit/forms/scalelevels.h"

namespace qn {

const QEvent::Type TScaleEvent::EventType = QEvent::Type(QEvent::registerEventType(QEvent::User + 200));

TScaleLevel ScaleLevelInfo(int level)
{
    switch (level) {
    case 1:
        return {120, 11};
    case 2:
        return {140, 12};
    default:
        return {100, 9};
    }
}

int ParseScaleLevel(const QString& value)
{
    bool ok = false;
    const int level = value.toInt(&ok, 10);
    return ok && level >= 0 && level < ScaleLevelCount ? level : 0;
}

} // namespace qn
