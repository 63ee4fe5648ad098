#pragma once

#include <QString>

namespace qn {

// Field type numbers of the data-set layer, as they stand in structures and "Struct" lines.
enum class TAdsFieldType : int {
    Unknown = 0,
    String = 1,
    Smallint = 2,
    Integer = 3,
    Word = 4,
    Boolean = 5,
    Float = 6,
    Currency = 7,
    BCD = 8,
    Date = 9,
    Time = 10,
    DateTime = 11,
    Bytes = 12,
    VarBytes = 13,
    AutoInc = 14,
    Blob = 15,
    Memo = 16,
    Graphic = 17,
    FmtMemo = 18,
    ParadoxOle = 19,
    DBaseOle = 20,
    TypedBinary = 21,
    FixedChar = 23,
    WideString = 24,
    Largeint = 25,
    OraBlob = 30,
    OraClob = 31,
};

// How the engine keeps a field type in its SQLite column.
enum class TAdsStorage { Text, Integer, Real, Blob };

TAdsStorage StorageOf(TAdsFieldType type);
bool IsBlobLike(TAdsFieldType type);     // blob, memo, graphic, formatted memo, typed binary
bool IsDateLike(TAdsFieldType type);     // date, time, date-time (kept as day numbers)
bool IsIntegerLike(TAdsFieldType type);  // small, integer, word, large integer, auto-increment
bool HasTextSize(TAdsFieldType type);    // text kinds whose size limits the stored length

} // namespace qn
