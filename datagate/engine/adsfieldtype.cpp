/*
 * Maps each field type to the SQLite storage class the engine gives its column and answers a few
 * grouping questions about types; the predicates are independent, and IsIntegerLike builds on
 * StorageOf.
 */
#include "datagate/engine/adsfieldtype.h"

namespace qn {

TAdsStorage StorageOf(TAdsFieldType type)
{
    switch (type) {
    case TAdsFieldType::Smallint:
    case TAdsFieldType::Integer:
    case TAdsFieldType::Word:
    case TAdsFieldType::Boolean:
    case TAdsFieldType::AutoInc:
    case TAdsFieldType::Largeint:
        return TAdsStorage::Integer;
    case TAdsFieldType::Float:
    case TAdsFieldType::Currency:
    case TAdsFieldType::BCD:
    case TAdsFieldType::Date:
    case TAdsFieldType::Time:
    case TAdsFieldType::DateTime:
        return TAdsStorage::Real;
    case TAdsFieldType::Bytes:
    case TAdsFieldType::VarBytes:
    case TAdsFieldType::Blob:
    case TAdsFieldType::Graphic:
    case TAdsFieldType::ParadoxOle:
    case TAdsFieldType::DBaseOle:
    case TAdsFieldType::TypedBinary:
    case TAdsFieldType::OraBlob:
        return TAdsStorage::Blob;
    // Reached by String, FixedChar, WideString, Memo, FmtMemo, OraClob and Unknown, so memo kinds
    // are kept as text although IsBlobLike counts them.
    default:
        return TAdsStorage::Text;
    }
}

bool IsBlobLike(TAdsFieldType type)
{
    // Compares the enum's numbers: 15 to 18 are Blob, Memo, Graphic and FmtMemo, and 21 is
    // TypedBinary.
    const int n = static_cast<int>(type);
    return (n >= 15 && n <= 18) || n == 21;
}

bool IsDateLike(TAdsFieldType type)
{
    return type == TAdsFieldType::Date || type == TAdsFieldType::Time
        || type == TAdsFieldType::DateTime;
}

bool IsIntegerLike(TAdsFieldType type)
{
    // Leaves Smallint, Integer, Word, AutoInc and Largeint.
    return StorageOf(type) == TAdsStorage::Integer && type != TAdsFieldType::Boolean;
}

bool HasTextSize(TAdsFieldType type)
{
    return type == TAdsFieldType::String || type == TAdsFieldType::FixedChar
        || type == TAdsFieldType::WideString;
}

} // namespace qn
