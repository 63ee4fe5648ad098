/*
 * Turns a property rule's text entries into Qt property writes. ApplyPropertyRule walks each
 * entry's dotted path with ResolvePropertyPath, which hops through QObject-valued properties via
 * ObjectValuedProperty. It then hands the last name to SetPropertyText, which converts the text to
 * the property's integer or string type. Every lookup goes through FindMetaProperty by Latin-1
 * name. When a widget lacks the first name of a path, a TWidgetLook is built at most once per call
 * and shared by the rule's later entries.
 */
#include "uikit/look/propertyrule.h"

#include "uikit/look/colorident.h"
#include "uikit/look/lookclass.h"
#include "uikit/look/lookreport.h"
#include "uikit/look/widgetlook.h"

#include <QMetaProperty>
#include <QObject>
#include <QVariant>
#include <QWidget>

#include <memory>

namespace qn {
namespace {

// The 32 bits a colour name or a decimal number stands for; 0 for anything else.
quint32 IntegerBits(const QString& value)
{
    TColor color = 0;
    // A colour name is tried before decimal parsing. A negative number keeps its two's-complement
    // bits, so "-1" gives 0xFFFFFFFF.
    if (LookupColorIdent(value, color))
        return color;
    bool ok = false;
    const int number = value.toInt(&ok, 10);
    return ok ? quint32(number) : 0;
}

bool IsGridRule(const QString& key)
{
    // Compares the rule key exactly, so case matters.
    return key == QLatin1String("TI_DBGrid") || key == QLatin1String("TDataGrid");
}

} // namespace

QMetaProperty FindMetaProperty(const QObject* object, const char* name)
{
    // indexOfProperty also finds properties declared by base classes, and a default-constructed
    // QMetaProperty reports itself as invalid.
    const int index = object->metaObject()->indexOfProperty(name);
    return index >= 0 ? object->metaObject()->property(index) : QMetaProperty();
}

QObject* ObjectValuedProperty(QObject* object, const char* name)
{
    const QMetaProperty property = FindMetaProperty(object, name);
    // The PointerToQObject flag check is what makes reading the variant's data as a QObject
    // pointer meaningful. Any other property type yields null.
    if (!property.isValid() || !(property.metaType().flags() & QMetaType::PointerToQObject))
        return nullptr;
    const QVariant value = property.read(object);
    return *static_cast<QObject* const*>(value.constData());
}

bool ResolvePropertyPath(QObject* object, const QString& path, QObject*& target, QString& name)
{
    const QStringList names = path.split(u'.');
    target = object;
    // Every name except the last must be an object-valued property. "Font.Name" makes one hop to
    // the Font object and leaves "Name", while "Color" makes no hop and targets the object itself.
    // An empty path or a trailing dot leaves an empty last name and fails.
    for (qsizetype i = 0; i + 1 < names.size(); ++i) {
        target = ObjectValuedProperty(target, names[i].toLatin1().constData());
        if (!target)
            return false;
    }
    name = names.last();
    return !name.isEmpty();
}

void SetPropertyText(QObject* object, const QString& name, const QString& value)
{
    const QMetaProperty property = FindMetaProperty(object, name.toLatin1().constData());
    // Enumerations are skipped even though they are integer-based, so their text is never turned
    // into bits.
    if (!property.isValid() || !property.isWritable() || property.isEnumType())
        return;
    const quint32 bits = IntegerBits(value);
    switch (property.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Long:
        property.write(object, QVariant::fromValue(qint32(bits)));
        break;
    case QMetaType::UInt:
    case QMetaType::ULong:
        property.write(object, QVariant::fromValue(bits));
        break;
    case QMetaType::Short:
        // Keeps only the low 16 bits, so "70000" becomes 4464.
        property.write(object, QVariant::fromValue(qint16(bits)));
        break;
    case QMetaType::UShort:
        property.write(object, QVariant::fromValue(quint16(bits)));
        break;
    case QMetaType::LongLong:
        // Going through qint32 first makes negative text sign-extend: "-1" gives -1 here, while
        // the ULongLong case gives 4294967295.
        property.write(object, QVariant::fromValue(qint64(qint32(bits))));
        break;
    case QMetaType::ULongLong:
        property.write(object, QVariant::fromValue(quint64(bits)));
        break;
    case QMetaType::QString:
        property.write(object, value);
        break;
    default:
        break;
    }
}

void ApplyPropertyRule(QObject* object, const TPropItem& rule)
{
    const bool gridRule = IsGridRule(rule.key);
    // A widget that publishes no "Color" or "Font" of its own takes them through a stand-in.
    std::unique_ptr<TWidgetLook> stand;
    for (const TPropSubItem& entry : rule.entries) {
        if (entry.path.isEmpty())
            continue;
        // Only a QString-typed GlobalFontName takes the font name. A grid without one falls
        // through and treats "Font.Name" like any other path. The return skips every later entry
        // of the rule.
        if (gridRule && entry.path == QLatin1String("Font.Name")) {
            const QMetaProperty global = FindMetaProperty(object, "GlobalFontName");
            if (global.isValid() && global.metaType().id() == QMetaType::QString) {
                global.write(object, entry.value);
                return;
            }
        }
        QObject* holder = object;
        const QString first = entry.path.section(u'.', 0, 0);
        if (object->isWidgetType() && !FindMetaProperty(object, first.toLatin1().constData()).isValid()) {
            if (!stand)
                stand = std::make_unique<TWidgetLook>(static_cast<QWidget*>(object));
            if (FindMetaProperty(stand.get(), first.toLatin1().constData()).isValid())
                holder = stand.get();
        }
        QObject* target = nullptr;
        QString name;
        // Only unresolved paths and missing final properties are logged. A property that exists
        // but is read-only, an enumeration or of another type is skipped silently by
        // SetPropertyText.
        if (ResolvePropertyPath(holder, entry.path, target, name)
            && FindMetaProperty(target, name.toLatin1().constData()).isValid())
            SetPropertyText(target, name, entry.value);
        else
            LogLookOnce(QStringLiteral("rule %1: %2 has no property %3").arg(rule.key, LookClassName(object), entry.path));
    }
}

} // namespace qn
