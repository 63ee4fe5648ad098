/*
 * Fits row values to the shape a data set expects. A table, built once for all field types,
 * records which value kinds each field keeps unchanged. Fit either accepts packed values whose
 * kinds all match, or rewrites them as a list converted field by field. One TRowShape is meant to
 * serve every row of a load.
 */
#include "dataset/rowshape.h"

#include "dataset/field.h"

#include <array>

namespace qn {

namespace {

// True when TField::ToFieldValue gives a value of this kind back unchanged.
bool KeepsKind(TFieldType type, TValueKind kind)
{
    switch (kind) {
    case TValueKind::Null:
        return true;
    case TValueKind::Integer:
        return type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc;
    case TValueKind::Largeint:
        return type == ftLargeint || type == ftCurrency || type == ftBCD;
    case TValueKind::Boolean:
        return type == ftBoolean;
    case TValueKind::Float:
        return type == ftFloat || type == ftDate || type == ftTime || type == ftDateTime;
    case TValueKind::Bytes:
        return IsBinaryFieldType(type);
    case TValueKind::Text:
    case TValueKind::EmptyText:
        switch (type) {
        case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: case ftBoolean:
        case ftFloat: case ftDate: case ftTime: case ftDateTime: case ftCurrency: case ftBCD:
            return false;
        // Types not listed, text types among them, keep Text. EmptyText is kept only by types that
        // are neither binary nor text.
        default:
            // An empty text of a text field becomes null.
            return !IsBinaryFieldType(type) && (kind == TValueKind::Text || !TField::IsTextFieldType(type));
        }
    default:
        return false;
    }
}

// Per field type: the bits (1 << TValueKind) of the kinds KeepsKind allows.
quint16 KindsKeptBy(TFieldType type)
{
    // The table is built on the first call into a static array indexed by field type, with one bit
    // per TValueKind up to Other.
    static const auto table = [] {
        std::array<quint16, kLastFieldType + 1> kinds {};
        for (int t = 0; t <= kLastFieldType; ++t) {
            for (int k = 0; k <= int(TValueKind::Other); ++k) {
                if (KeepsKind(TFieldType(t), TValueKind(k)))
                    kinds[size_t(t)] |= quint16(1 << k);
            }
        }
        return kinds;
    }();
    // A type outside the table keeps no kind, so Fit converts every value of such a field.
    return type >= 0 && type <= kLastFieldType ? table[size_t(type)] : 0;
}

} // namespace

TRowShape::TRowShape(const QList<TFieldDef>& defs, qsizetype slots) : m_defs(defs), m_slots(slots)
{
    // Kinds are tracked only when the slots are exactly the data fields. Otherwise m_kinds stays
    // empty and KeptKinds() returns nullptr.
    m_kinds.resize(slots == defs.size() ? defs.size() : 0);
    for (qsizetype i = 0; i < m_kinds.size(); ++i)
        m_kinds[i] = KindsKeptBy(defs.at(i).type);
}

void TRowShape::Fit(TRecordValues& values, bool kindsKept) const
{
    if (values.IsPacked() && m_slots == m_defs.size()
        && ((kindsKept && !m_kinds.isEmpty()) || values.HasKinds(m_kinds.constData(), m_kinds.size())))
        return;
    // The list given becomes the row's own: one slot per field, data fields converted.
    QVariantList& list = values.List();
    // Example: 3 data fields, 5 slots and a list of 4 values give given = 3. The list becomes 5
    // slots, with 0..2 converted and 3..4 null, so the fourth value is dropped.
    const qsizetype given = std::min(list.size(), m_defs.size());
    list.resize(m_slots);
    for (qsizetype i = 0; i < list.size(); ++i)
        list[i] = i < given ? TField::ToFieldValue(m_defs.at(i).type, list.at(i)) : QVariant();
}

} // namespace qn
