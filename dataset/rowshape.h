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

    // Per field the kinds (bits 1 << TValueKind) kept as they come, for a record stream to
    // check as it reads; nullptr when the row has other slots than the data fields.
    const quint16* KeptKinds() const { return m_kinds.isEmpty() ? nullptr : m_kinds.constData(); }
    // Packed values that already have their fields' kinds stay as they are; any others become
    // a list of their own with the data fields' values converted. kindsKept: the values were
    // read with KeptKinds() checked and all passed.
    void Fit(TRecordValues& values, bool kindsKept = false) const;

private:
    const QList<TFieldDef>& m_defs;
    qsizetype m_slots;
    QVarLengthArray<quint16, 64> m_kinds; // per field: the bits (1 << TValueKind) kept as they come
};

} // namespace qn
