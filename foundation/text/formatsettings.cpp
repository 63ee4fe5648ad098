/*
 * Builds the single German TFormatSettings object that GermanFormat hands out by reference.
 */
#include "foundation/text/formatsettings.h"

namespace qn {

const TFormatSettings& GermanFormat()
{
    // As a function-local static, it is built on the first call and shared by every caller. The
    // braces fill the fields in declaration order: decimal ',', thousands '.', date '.', time ':',
    // the date and time formats, AM/PM, day names from Sunday, month names from January, then 50
    // for TwoDigitYearCenturyWindow. Reordering same-typed fields in the struct would shift these
    // values without a compile error.
    static const TFormatSettings settings{
        QLatin1Char(','),
        QLatin1Char('.'),
        QLatin1Char('.'),
        QLatin1Char(':'),
        QStringLiteral("dd.mm.yyyy"),
        QStringLiteral("dddd, d. mmmm yyyy"),
        QStringLiteral("hh:nn"),
        QStringLiteral("hh:nn:ss"),
        QStringLiteral("AM"),
        QStringLiteral("PM"),
        {QStringLiteral("So"), QStringLiteral("Mo"), QStringLiteral("Di"), QStringLiteral("Mi"),
         QStringLiteral("Do"), QStringLiteral("Fr"), QStringLiteral("Sa")},
        {QStringLiteral("Sonntag"), QStringLiteral("Montag"), QStringLiteral("Dienstag"),
         QStringLiteral("Mittwoch"), QStringLiteral("Donnerstag"), QStringLiteral("Freitag"),
         QStringLiteral("Samstag")},
        {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mrz"), QStringLiteral("Apr"),
         QStringLiteral("Mai"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
         QStringLiteral("Sep"), QStringLiteral("Okt"), QStringLiteral("Nov"), QStringLiteral("Dez")},
        {QStringLiteral("Januar"), QStringLiteral("Februar"), QStringLiteral("März"),
         QStringLiteral("April"), QStringLiteral("Mai"), QStringLiteral("Juni"), QStringLiteral("Juli"),
         QStringLiteral("August"), QStringLiteral("September"), QStringLiteral("Oktober"),
         QStringLiteral("November"), QStringLiteral("Dezember")},
        50,
    };
    return settings;
}

} // namespace qn
