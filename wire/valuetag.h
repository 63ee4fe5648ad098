#pragma once

#include <cstdint>

namespace qn {

// Tag byte before each value of a "TPF0" tagged value stream.
enum class TValueTag : std::uint8_t {
    Null = 0, // end of list
    List = 1,
    Int8 = 2,
    Int16 = 3,
    Int32 = 4,
    Extended = 5, // 80-bit x87 float
    String = 6, // 1-byte length, ANSI bytes
    Ident = 7,
    False = 8,
    True = 9,
    Binary = 10,
    Set = 11,
    LString = 12, // 4-byte length, ANSI bytes
    Nil = 13,
    Collection = 14,
    Single = 15,
    Currency = 16,
    Date = 17,
    WString = 18, // 4-byte count of UTF-16LE code units
    Int64 = 19,
    Utf8String = 20, // 4-byte byte length, UTF-8 bytes
};

} // namespace qn
