// Reads arbitrary text as an extension program's state line; what reads must encode to a line
// that reads back to the same line form.
#include "datagate/extension/extensionstateline.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<qn::TStateItem> item = qn::ReadStateLine(line);
    if (!item)
        return 0;
    const QString encoded = qn::EncodeStateLine(*item);
    const std::optional<qn::TStateItem> again = qn::ReadStateLine(encoded);
    if (!again || again->kind != item->kind || again->text != item->text || again->done != item->done
        || again->text2 != item->text2 || qn::EncodeStateLine(*again) != encoded)
        __builtin_trap();
    return 0;
}
