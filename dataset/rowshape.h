#pragma once

#include "wire/fieldtype.h"
#include "wire/recordvalues.h"

#include <QVarLengthArray>

namespace qn {

// What a row of a data set holds: one slot per field (slots past the data fields are null),
// each data field's value of the kind the field stores. The kinds each field keeps as they
// come are worked out once, for the many rows of a load. Keeps a reference to defs.
class TRowShape {
public:
    TRowShape(const QList<TFieldDef>& defs, qsizetype slots);

    // Packed values that already have their fields' kinds stay as they are; any others become
    // a list of their own with the data fields' values converted.
    void Fit(TRecordValues& values) const;

private:
    const QList<TFieldDef>& m_defs;
    qsizetype m_slots;
    QVarLengthArray<quint16, 64> m_kinds; // per field: the bits (1 << TValueKind) kept as they come
};

} // namespace qn
