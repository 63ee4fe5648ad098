#pragma once

#include <QString>

#include <array>

namespace qn {

// The 24 items "00 Uhr" ... "23 Uhr" of the rebuild hours and the cron mask they stand for.
using TCronHours = std::array<bool, 24>;

// The hours named in the mask's hour field (its third blank-separated field): every
// comma-separated number from 0 to 23; anything else there is ignored.
TCronHours HoursOfCronMask(const QString& mask);
// "0 0 " + the checked hours ascending, joined by "," + " * * *".
QString CronMaskOfHours(const TCronHours& hours);
// The item text of an hour: "07 Uhr".
QString HourItemText(int hour);

} // namespace qn
