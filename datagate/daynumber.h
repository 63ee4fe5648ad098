#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace qn {

// Date-times as the engine keeps them: days since 30.12.1899, the time as the fraction.
double DayNumber(const QDateTime& when);
QDateTime FromDayNumber(double days);

// A German date literal as filters write it: "dd.mm.yyyy" with an optional
// " hh:nn" or " hh:nn:ss". Nothing for any other text.
struct TDateLiteral {
    double days = 0;
    bool hasTime = false;
};
std::optional<TDateLiteral> ParseGermanDateLiteral(const QString& text);

} // namespace qn
