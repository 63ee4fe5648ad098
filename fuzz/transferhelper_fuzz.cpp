// Reads arbitrary bytes as the rows of a save call into a table: the first byte picks the
// write operation and whether "AutoIncList" lines come with the rows, the rest is the data
// part. Nothing may crash; errors are raised as engine or read errors.
#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsdatabaseerror.h"
#include "datagate/engine/adstable.h"
#include "datagate/services/transferhelper.h"
#include "wire/filererror.h"
#include "wire/servicestream.h"

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

using namespace qn;

// One temporary directory, connection and table shared by every input; the field names and types
// match the structure entries the fuzz function sends.
struct TFixture {
    TFixture()
    {
        connection.SetConnectPath(dir.path());
        connection.Connect();
        table.SetTableName(QStringLiteral("Rows"));
        table.FieldDefs() = {{QStringLiteral("ID"), TAdsFieldType::AutoInc, 0},
                             {QStringLiteral("__UID__"), TAdsFieldType::String, 38},
                             {QStringLiteral("QTY"), TAdsFieldType::Largeint, 0},
                             {QStringLiteral("PRICE"), TAdsFieldType::Float, 0},
                             {QStringLiteral("AMOUNT"), TAdsFieldType::Currency, 0},
                             {QStringLiteral("DAY"), TAdsFieldType::DateTime, 0},
                             {QStringLiteral("NOTE"), TAdsFieldType::Memo, 1},
                             {QStringLiteral("DATA"), TAdsFieldType::Blob, 0},
                             {QStringLiteral("ACTIVE"), TAdsFieldType::Boolean, 0}};
        table.CreateTable();
        table.Open();
    }

    QTemporaryDir dir;
    TAdsConnection connection;
    // Members are destroyed in reverse order, so the table, which holds a pointer to the
    // connection, goes before the connection, and the connection goes before its directory.
    TAdsTable table {&connection};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static, so the table is created once and its rows pile up across inputs.
    static TFixture fixture;
    if (size == 0)
        return 0;
    TServiceStream item;
    // All bits of the first byte take part: 0x87 is 135, 135 % 6 gives operation 3, and its high
    // bit also turns on the AutoIncList line.
    const quint8 operation = data[0] % 6;
    const std::pair<const char*, TFieldType> entries[] = {
        {"__UID__", ftString}, {"QTY", ftLargeint}, {"PRICE", ftFloat}, {"AMOUNT", ftCurrency},
        {"DAY", ftDateTime},  {"NOTE", ftMemo},    {"DATA", ftBlob},   {"ACTIVE", ftBoolean}, {"ID", ftAutoInc}};
    for (const auto& [name, type] : entries)
        item.Structure() << TStruct {QString::fromLatin1(name), type, operation, 0, 0};
    if (data[0] & 0x80)
        item.Values().SetValue(QStringLiteral("AutoIncList"), QStringLiteral("1=-1,2=1,3=0"));
    // A one-byte input gives an empty data part.
    item.GetPart(TServiceStream::DataPart) = QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    // A policy of one attempt with zero delay and a wait callback that does nothing, so no input
    // sleeps.
    TRetryPolicy noWaits {1, std::chrono::milliseconds(0), [](std::chrono::milliseconds) {}};
    // Only these two exception types are swallowed; any other escapes and libFuzzer reports it as
    // a crash.
    try {
        TTransferHelper(item, fixture.table, noWaits).ReadRecords();
    } catch (const EADSDatabaseError&) {
    } catch (const EFilerError&) {
    }
    // Beyond 200 rows every row is deleted, and Refresh lets the open table see the emptied file.
    if (fixture.table.RecordCount() > 200) {
        fixture.connection.Execute(QStringLiteral("DELETE FROM \"Rows\""));
        fixture.table.Refresh();
    }
    return 0;
}
