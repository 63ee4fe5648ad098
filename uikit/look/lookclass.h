#pragma once

#include <QList>
#include <QString>

class QObject;

namespace qn {

// The class name the look, scale and geometry files key on: the object's own "LookClass"
// (set by SetLookClass), else the "LookClass" class info when the object's own class declares
// it (a derived class does not inherit it), else the name of a plain Qt control as the look
// files know it ("TLabel", "TButton", "TSpeedButton", "TListBox", "TEdit", ...), else the C++
// class name without its namespace.
QString LookClassName(const QObject* object);
// Gives one object a look class of its own: a plain Qt widget that stands for a panel
// ("TPanel", "TFlatPanel") or a flat button ("TFlatButton", "TFlatSpeedButton").
void SetLookClass(QObject* object, const char* lookClass);

// Owners in the look's sense: a window, or a widget whose class declares
// Q_CLASSINFO("LookOwner", "true") (a composite that owns its parts). Not the Qt parent.
bool IsLookOwner(const QObject* object);

// The objects the owner owns, in child order, depth first: every descendant whose nearest
// owning ancestor is this owner. An owned owner is listed; what it owns is not.
QList<QObject*> OwnedComponents(const QObject* owner);

} // namespace qn
