/*
 * Maps field types to how their values are held: raw bytes or not, and which value kind a record
 * stream uses. Types not named fall to false or to Text.
 */
#include "wire/fieldtype.h"

namespace qn {

bool IsBinaryFieldType(TFieldType type)
{
    switch (type) {
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
        return true;
    default:
        return false;
    }
}

TStreamValueKind StreamValueKindOf(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        return TStreamValueKind::Integer;
    case ftBoolean:
        return TStreamValueKind::Boolean;
    case ftFloat:
    case ftDate:
    case ftTime:
    case ftDateTime:
        return TStreamValueKind::Float;
    case ftCurrency:
    case ftBCD:
        return TStreamValueKind::Amount;
    // Strings, memos, binary types, ftUnknown and every other unnamed type travel as Text.
    default:
        return TStreamValueKind::Text;
    }
}

} // namespace qn
