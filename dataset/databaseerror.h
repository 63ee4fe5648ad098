#pragma once

#include "foundation/base/exception.h"

#include <QString>

namespace qn {

// The data-set error of the class library; message() holds the German text.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// A silent stop of a data-set operation (an error handler chose to abort).
class EAbort : public Exception {
public:
    EAbort() : Exception(QString()) {}
};

// A bad index or size of a row list.
class EListError : public Exception {
public:
    using Exception::Exception;
};

// The data-set error texts. "%1" stands for a field's display name.
namespace DataSetText {
inline QString NotEditing() { return QStringLiteral("Datenmenge weder im Editier- noch im Einfügemodus"); }
inline QString FieldReadOnly(const QString& field) { return QStringLiteral("Feld '%1' kann nicht verändert werden").arg(field); }
inline QString UnknownFieldType(const QString& field) { return QStringLiteral("Typ für Feld '%1' ist unbekannt").arg(field); }
inline QString FieldRequired(const QString& field) { return QStringLiteral("Feld '%1' muß einen Wert haben").arg(field); }
inline QString FieldNotFound(const QString& field) { return QStringLiteral("Feld '%1' nicht gefunden").arg(field); }
inline QString DataSetClosed() { return QStringLiteral("Operation bei geschlossener Datenmenge nicht möglich"); }
inline QString DataSetOpen() { return QStringLiteral("Operation bei geöffneter Datenmenge nicht möglich"); }
inline QString DataSetEmpty() { return QStringLiteral("Operation bei leerer Datenmenge nicht möglich"); }
inline QString DataSetReadOnly() { return QStringLiteral("Schreibgeschützte Datenmenge kann nicht geändert werden"); }
inline QString ListIndex(qsizetype index) { return QStringLiteral("Der Index der Liste überschreitet das Maximum (%1)").arg(index); }
inline QString ListCapacity(qsizetype n) { return QStringLiteral("Die Kapazität der Liste ist erschöpft (%1)").arg(n); }
inline QString ListCount(qsizetype n) { return QStringLiteral("Zu viele Einträge in der Liste (%1)").arg(n); }
} // namespace DataSetText

} // namespace qn
