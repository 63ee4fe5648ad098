// Reads every row and field of arbitrary bytes, with the first byte choosing the delimiter.
#include "foundation/text/csvreader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const char delimiter = static_cast<char>(data[0]);
    const QByteArray text(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    qn::TCSVReader reader(text, delimiter);
    reader.First();
    qsizetype total = 0;
    for (int rows = 0; !reader.Eof(); ++rows) {
        for (int i = 0; i <= reader.FieldCount(); ++i)
            total += reader.GetField(i).size() + reader.GetFieldBytes(i).size();
        if (total > text.size() * 4 + 16 || rows > text.size() + 1)
            __builtin_trap(); // fields are slices of the input; more means a read out of place
        reader.Next();
    }
    return 0;
}
