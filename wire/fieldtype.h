#pragma once

#include <QString>
#include <cstdint>

namespace qn {

// The data-set field types. Their numbers travel in "Struct" lines, in the field structure
// of container items and in query field definitions: only append.
enum TFieldType : std::int32_t {
    ftUnknown = 0,
    ftString = 1,
    ftSmallint = 2,
    ftInteger = 3,
    ftWord = 4,
    ftBoolean = 5,
    ftFloat = 6,
    ftCurrency = 7,
    ftBCD = 8,
    ftDate = 9,
    ftTime = 10,
    ftDateTime = 11,
    ftBytes = 12,
    ftVarBytes = 13,
    ftAutoInc = 14,
    ftBlob = 15,
    ftMemo = 16,
    ftGraphic = 17,
    ftFmtMemo = 18,
    ftParadoxOle = 19,
    ftDBaseOle = 20,
    ftTypedBinary = 21,
    ftCursor = 22,
    ftFixedChar = 23,
    ftWideString = 24,
    ftLargeint = 25,
    ftADT = 26,
    ftArray = 27,
    ftReference = 28,
    ftDataSet = 29,
};

constexpr std::int32_t kLastFieldType = ftDataSet;

// One field definition of a data set: what "Struct" lines carry.
struct TFieldDef {
    QString name;
    TFieldType type = ftUnknown;
    quint16 size = 0; // 0 for types without a size

    friend bool operator==(const TFieldDef&, const TFieldDef&) = default;
};

// Field types whose values are raw bytes (a QByteArray of ANSI bytes in memory) rather
// than text.
bool IsBinaryFieldType(TFieldType type);

// How a record stream carries a field type's values: whole numbers, booleans, floats
// (dates and times as days), amounts (fixed point), or texts and bytes.
enum class TStreamValueKind { Integer, Boolean, Float, Amount, Text };
TStreamValueKind StreamValueKindOf(TFieldType type);

} // namespace qn
