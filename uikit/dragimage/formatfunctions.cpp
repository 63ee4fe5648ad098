/*
 * Keeps one process-wide list of named format functions, seeded with three date formats on first
 * use. Registering appends to the list; a lookup walks it in order and returns the first name that
 * matches ignoring case.
 */
#include "uikit/dragimage/formatfunctions.h"

#include "foundation/text/dateformat.h"
#include "foundation/text/datetime.h"

#include <QDateTime>
#include <QList>

namespace qn {

namespace {

struct TFormatFuncItem {
    QString name;
    TFormatFunction function;
};

TDateTime DateTimeOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime: return DateTimeFromQDateTime(value.toDateTime());
    case QMetaType::QDate: return DateTimeFromQDateTime(value.toDate().startOfDay());
    default: return value.toDouble();
    }
}

TFormatFunction DateFormat(const QString& format)
{
    // The format is copied into the function, so the function does not depend on the caller's
    // string.
    return [format](const QVariant& value) { return FormatDateTime(format, DateTimeOf(value)); };
}

QList<TFormatFuncItem>& Registry()
{
    // A function-local static, built on the first call to Registry.
    static QList<TFormatFuncItem> registry = {
        {QStringLiteral("FormatDatetime"), DateFormat(QStringLiteral("ddd dd.mm.yy hh:nn"))},
        {QStringLiteral("FormatDate"), DateFormat(QStringLiteral("ddd dd.mm.yy"))},
        {QStringLiteral("FormatTime"), DateFormat(QStringLiteral("hh:nn"))},
    };
    return registry;
}

} // namespace

void RegisterFormatFunction(const QString& name, TFormatFunction function)
{
    // Names are not checked for duplicates. A lookup returns the first match, so a later function
    // with a name already in the list is not found.
    Registry().append({name, std::move(function)});
}

TFormatFunction FindFormatFunction(const QString& name)
{
    // "formatdate" and "FORMATDATE" both find "FormatDate".
    const QString wanted = name.toLower();
    for (const TFormatFuncItem& item : Registry()) {
        if (item.name.toLower() == wanted)
            return item.function;
    }
    return {};
}

} // namespace qn
