#include "uikit/look/lookclass.h"

#include <QMetaClassInfo>
#include <QObject>
#include <QWidget>

namespace qn {
namespace {

void CollectOwned(const QObject* parent, QList<QObject*>& out)
{
    for (QObject* child : parent->children()) {
        out.append(child);
        if (!IsLookOwner(child))
            CollectOwned(child, out);
    }
}

} // namespace

QString LookClassName(const QObject* object)
{
    const QMetaObject* meta = object->metaObject();
    const int index = meta->indexOfClassInfo("LookClass");
    if (index >= meta->classInfoOffset())
        return QString::fromLatin1(meta->classInfo(index).value());
    const QString name = QString::fromLatin1(meta->className());
    return name.mid(name.lastIndexOf(u':') + 1);
}

bool IsLookOwner(const QObject* object)
{
    if (!object->isWidgetType())
        return false;
    if (static_cast<const QWidget*>(object)->isWindow())
        return true;
    const QMetaObject* meta = object->metaObject();
    const int index = meta->indexOfClassInfo("LookOwner");
    return index >= 0 && qstrcmp(meta->classInfo(index).value(), "true") == 0;
}

QList<QObject*> OwnedComponents(const QObject* owner)
{
    QList<QObject*> out;
    CollectOwned(owner, out);
    return out;
}

} // namespace qn
