/*
 * Converts between a six-field cron mask and a 24-entry array of checked hours, and gives the item
 * text of one hour. HoursOfCronMask reads only the third field, while CronMaskOfHours writes fixed
 * zeros before it and stars after it, so a round trip keeps the hours and nothing else of the
 * mask.
 */
#include "tools/linesetup/cronhours.h"

#include <QStringList>

namespace qn {

TCronHours HoursOfCronMask(const QString& mask)
{
    TCronHours hours {};
    const QStringList fields = mask.split(u' ', Qt::SkipEmptyParts);
    if (fields.size() < 3)
        return hours;
    // Each comma-separated entry is tried alone: "7,x,25" checks only hour 7, since "x" fails
    // toInt and 25 is out of range.
    for (const QString& entry : fields.at(2).split(u',')) {
        bool ok = false;
        const int hour = entry.trimmed().toInt(&ok);
        if (ok && hour >= 0 && hour < 24)
            hours[static_cast<size_t>(hour)] = true;
    }
    return hours;
}

QString CronMaskOfHours(const TCronHours& hours)
{
    QStringList checked;
    for (size_t hour = 0; hour < hours.size(); ++hour) {
        if (hours[hour])
            checked.append(QString::number(hour));
    }
    // Hours 7 and 19 give "0 0 7,19 * * *"; with no hour checked the field is empty, "0 0  * * *",
    // which reads back as no hours.
    return QStringLiteral("0 0 ") + checked.join(u',') + QStringLiteral(" * * *");
}

QString HourItemText(int hour)
{
    return QStringLiteral("%1 Uhr").arg(hour, 2, 10, QLatin1Char('0'));
}

} // namespace qn
