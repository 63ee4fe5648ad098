// Any bytes as a "BASE.LST": the reader never reads past the end, and every name fits in one
// entry of the format.
#include "wire/baselist.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList names = qn::ReadBaseList(bytes);
    // Each entry costs its 4-byte size and at least one name byte beyond the unused part.
    if (names.size() * (4 + qn::kBaseListNameOffset + 1) > qMax<qsizetype>(0, bytes.size() - 4))
        __builtin_trap();
    for (const QString& name : names) {
        if (name.isEmpty() || name.size() > qn::kBaseListEntryMax - qn::kBaseListNameOffset)
            __builtin_trap();
        const QString folder = qn::BaseListFolderName(name);
        if (folder.size() > name.size() + 1 || folder.contains(u'['))
            __builtin_trap();
    }
    return 0;
}
