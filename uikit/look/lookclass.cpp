/*
 * Maps Qt objects to the class names that look rules are keyed on, and walks the object tree to
 * find which objects belong to which look owner. LookClassName tries four sources in a fixed
 * order, so a per-object property set by SetLookClass overrides the rest. IsLookOwner marks the
 * boundaries where OwnedComponents stops descending, so each object is listed only under its
 * nearest owning ancestor.
 */
#include "uikit/look/lookclass.h"

#include <QMetaClassInfo>
#include <QObject>
#include <QVariant>
#include <QWidget>

namespace qn {
namespace {

constexpr const char* kLookClassProperty = "LookClass";

// Plain Qt controls under the names the look files use for them.
struct TStandardClass {
    const char* qtClass;
    const char* lookClass;
};
constexpr TStandardClass kStandardClasses[] = {
    {"QLabel", "TLabel"},
    {"QPushButton", "TButton"},
    {"QToolButton", "TSpeedButton"},
    {"QCheckBox", "TCheckBox"},
    {"QRadioButton", "TRadioButton"},
    {"QComboBox", "TComboBox"},
    {"QLineEdit", "TEdit"},
    {"QPlainTextEdit", "TMemo"},
    {"QTextEdit", "TMemo"},
    {"QListView", "TListBox"},
    {"QListWidget", "TListBox"},
    {"QTreeView", "TTreeView"},
    {"QGroupBox", "TGroupBox"},
    {"QTabWidget", "TPageControl"},
};

// Pre-order walk: each child is listed before its own children. A child that is itself an owner is
// listed but not entered, so its parts go to it and not to this owner.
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
    const QVariant own = object->property(kLookClassProperty);
    if (own.isValid())
        return own.toString();
    const QMetaObject* meta = object->metaObject();
    const int index = meta->indexOfClassInfo("LookClass");
    // classInfoOffset leaves out entries inherited from base classes. A missing entry gives -1,
    // which also fails this test.
    if (index >= meta->classInfoOffset())
        return QString::fromLatin1(meta->classInfo(index).value());
    // Only the exact class name matches, so a subclass of QLabel falls through to its own C++
    // name.
    for (const TStandardClass& standard : kStandardClasses) {
        if (qstrcmp(meta->className(), standard.qtClass) == 0)
            return QString::fromLatin1(standard.lookClass);
    }
    const QString name = QString::fromLatin1(meta->className());
    // Keeps the text after the last colon, so "ns::TGrid" gives "TGrid". A name without colons
    // stays whole because lastIndexOf returns -1 and mid(0) is the full name.
    return name.mid(name.lastIndexOf(u':') + 1);
}

void SetLookClass(QObject* object, const char* lookClass)
{
    object->setProperty(kLookClassProperty, QString::fromLatin1(lookClass));
}

bool IsLookOwner(const QObject* object)
{
    if (!object->isWidgetType())
        return false;
    if (static_cast<const QWidget*>(object)->isWindow())
        return true;
    const QMetaObject* meta = object->metaObject();
    // Unlike the LookClass lookup there is no offset check, so a LookOwner entry declared by a
    // base class also counts.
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
