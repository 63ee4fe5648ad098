#pragma once

#include "wire/internalmessage.h"
#include "wire/servicestream.h"

#include <QByteArray>
#include <QString>

#include <initializer_list>
#include <utility>

namespace qn::test {

// A call item as the clients send it: service and function in the message, element 0 the
// SQL text or table, element 9 the folder, element 14 the table name; value lines as given.
inline TServiceStream ServiceCall(const QString& service, const QString& function, const QString& element0,
                                  const QString& folder,
                                  std::initializer_list<std::pair<const char*, QString>> values = {},
                                  const QString& table = {})
{
    TServiceStream item;
    item.SetServiceName(service);
    item.Message().ServiceName = service;
    item.Message().FunctionName = function;
    item.Message().Values[0] = TVariant(element0);
    item.Message().Values[9] = TVariant(folder);
    item.Message().Values[14] = TVariant(table);
    for (const auto& [name, value] : values)
        item.Values().SetValue(QString::fromLatin1(name), value);
    return item;
}

// The item packed, as a container holds it.
inline QByteArray RawItem(TServiceStream& item)
{
    item.PackParts({});
    QByteArray bytes;
    item.WritePartsToStream(bytes);
    return bytes;
}

} // namespace qn::test
