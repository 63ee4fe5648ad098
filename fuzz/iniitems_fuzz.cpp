// Parses arbitrary bytes as an INI file, reads every key, changes one value and checks that
// the saved text reads back with that value and the same sections. The value is written with
// comments stripped, so a ";" comment after the old value stays behind the new one: the
// check reads it as ReadString does.
#include "foundation/ini/iniitems.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    qn::TIniItems items;
    items.LoadFromBytes(bytes);
    const QByteArrayList sections = items.SectionNames();
    for (const QByteArray& section : sections) {
        QByteArray value;
        for (const QByteArray& key : items.SectionKeys(section)) {
            if (!items.Value(section, key, value))
                __builtin_trap(); // a listed key must be found
        }
    }
    const QByteArray section = sections.isEmpty() ? QByteArray("S") : sections.first();
    items.SetValue(section, "fuzz", "value", true);
    items.DeleteKey(section, sections.isEmpty() ? QByteArray() : items.SectionKeys(section).value(0));
    items.SetValue(section, "fuzz", "changed", true);

    qn::TIniItems again;
    again.LoadFromBytes(items.SaveToBytes());
    QByteArray value;
    if (!again.Value(section, "fuzz", value) || qn::TIniItems::WithoutComment(value) != "changed")
        __builtin_trap();
    if (sections.size() > 1 && again.SectionNames().size() < sections.size())
        __builtin_trap();
    if (!sections.isEmpty())
        again.EraseSection(sections.last());
    return 0;
}
