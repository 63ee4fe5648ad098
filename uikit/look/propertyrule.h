#pragma once

#include "uikit/look/propcache.h"

#include <QMetaProperty>

class QObject;

namespace qn {

// The property of that name, invalid when the object has none.
QMetaProperty FindMetaProperty(const QObject* object, const char* name);
// The object a QObject-valued property holds; null when there is no such property or value.
QObject* ObjectValuedProperty(QObject* object, const char* name);

// Walks a property path ("Font.Name") through QObject-valued properties. True with the
// object and the last name when every name before the last resolves to a non-null object;
// false when one does not (the entry is then ignored).
bool ResolvePropertyPath(QObject* object, const QString& path, QObject*& target, QString& name);

// Sets one property from its text: integer properties (colours included) take a colour name
// or a decimal number (anything else gives 0), text properties the text as it is; other
// types, enumerations and missing properties are left alone.
void SetPropertyText(QObject* object, const QString& name, const QString& value);

// Applies the rule's entries to the object in file order. A grid rule's "Font.Name" goes to a
// grid's "GlobalFontName" when it has one, and ends the rule for that grid. A widget without
// a "Color" or "Font" of its own takes those through TWidgetLook. An entry whose path names a
// property the component lacks is logged once.
void ApplyPropertyRule(QObject* object, const TPropItem& rule);

} // namespace qn
