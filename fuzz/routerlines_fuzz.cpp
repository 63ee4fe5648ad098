// Router bytes cut at a position the first byte chooses: the two receives must give the same
// lines as one, and every line must parse.
#include "linehub/lines/calleventdata.h"
#include "linehub/lines/linebuffer.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const qsizetype cut = bytes.isEmpty() ? 0 : data[0] % (bytes.size() + 1);
    qn::TLineBuffer whole(64);
    qn::TLineBuffer split(64);
    const QList<QByteArray> once = whole.Append(bytes);
    QList<QByteArray> twice = split.Append(bytes.left(cut));
    twice += split.Append(bytes.mid(cut));
    if (once != twice)
        __builtin_trap();
    for (const QByteArray& line : once) {
        if (line.size() > 64 || line.contains('\r') || line.contains('\n'))
            __builtin_trap();
        const qn::TCallEventData event = qn::ParseCallMonitorLine(QString::fromLatin1(line));
        if (event.EventType < 0 || event.EventType > 4)
            __builtin_trap();
    }
    return 0;
}
