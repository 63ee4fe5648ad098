#pragma once

#include <QString>
#include <QVariant>

#include <functional>

namespace qn {

// Named functions that turn a record field's value into text for record templates
// ("[DATE=FormatDate]"). Registered at start: "FormatDatetime" ("ddd dd.mm.yy hh:nn"),
// "FormatDate" ("ddd dd.mm.yy") and "FormatTime" ("hh:nn") of a date-time value (a
// QDateTime, a QDate or a day number). Other parts add their own. GUI thread only.
using TFormatFunction = std::function<QString(const QVariant& value)>;

void RegisterFormatFunction(const QString& name, TFormatFunction function);
// The function of that name, names compared in lower case; empty when none is registered.
TFormatFunction FindFormatFunction(const QString& name);

} // namespace qn
