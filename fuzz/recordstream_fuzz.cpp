// Reads arbitrary bytes as a record stream with a layout of every field kind, makes every
// value read and writes the records again, then skips the bytes value by value.
#include "wire/filererror.h"
#include "wire/recordrows.h"
#include "wire/recordstream.h"
#include "wire/xreader.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace qn;
    static const QList<TFieldDef> fields = {
        { QStringLiteral("I"), ftInteger, 0 }, { QStringLiteral("L"), ftLargeint, 0 },
        { QStringLiteral("S"), ftString, 0 }, { QStringLiteral("M"), ftMemo, 0 },
        { QStringLiteral("F"), ftFloat, 0 }, { QStringLiteral("C"), ftCurrency, 0 },
        { QStringLiteral("D"), ftDateTime, 0 }, { QStringLiteral("T"), ftTime, 0 },
        { QStringLiteral("B"), ftBoolean, 0 }, { QStringLiteral("X"), ftBlob, 0 },
        { QStringLiteral("W"), ftWideString, 0 },
    };
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TRecordRows rows(fields);
    try {
        ReadRecordStream(bytes, fields, rows);
    } catch (const EReadError&) {
    }
    for (const TRecordVersions& record : rows.Records()) {
        for (const TRecordVersion& version : record) {
            for (qsizetype i = 0; i < version.values.size(); ++i)
                (void)version.values.at(i);
        }
    }
    rows.Rewind();
    (void)WriteRecordStream(fields, rows);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TXReader reader(&buffer, 64); // a small buffer exercises the refills
    try {
        for (;;)
            reader.SkipValue();
    } catch (const EReadError&) {
    }
    return 0;
}
