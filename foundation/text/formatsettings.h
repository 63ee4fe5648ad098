#pragma once

#include <QChar>
#include <QString>

#include <array>

namespace qn {

// "The machine's locale" of the suite: one fixed German setting, never the process locale.
// Every date and number routine of foundation formats and parses with it.
struct TFormatSettings {
    QChar DecimalSeparator;
    QChar ThousandSeparator;
    QChar DateSeparator;
    QChar TimeSeparator;
    QString ShortDateFormat;
    QString LongDateFormat;
    QString ShortTimeFormat;
    QString LongTimeFormat;
    QString TimeAMString;
    QString TimePMString;
    std::array<QString, 7> ShortDayNames; // Sunday first, as DayOfWeek counts
    std::array<QString, 7> LongDayNames;
    std::array<QString, 12> ShortMonthNames;
    std::array<QString, 12> LongMonthNames;
    int TwoDigitYearCenturyWindow;
};

// The German setting: "," and ".", "dd.mm.yyyy", "hh:nn:ss", So..Sa, Jan..Dez.
const TFormatSettings& GermanFormat();

} // namespace qn
