// Bytes of a reply loaded into a virtual dataset: whatever loads must save and load back
// to the same rows.
#include "wire/filererror.h"
#include "dataset/virtualdataset.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

namespace {

// Saves the whole dataset into memory so that two saves can be compared byte for byte.
QByteArray SaveAll(qn::TVirtualDataset& table)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    table.SaveToStream(&buffer);
    return buffer.data();
}

// The bytes are taken by value because QBuffer needs a pointer to a non-const QByteArray, and this
// local copy gives it one.
void Fill(qn::TVirtualDataset& table, QByteArray bytes)
{
    using namespace qn;
    table.SetFieldDefs({ { QStringLiteral("ID"), ftInteger, 0 }, { QStringLiteral("NAME"), ftString, 40 },
        { QStringLiteral("AT"), ftDateTime, 0 }, { QStringLiteral("PRICE"), ftCurrency, 0 }, { QStringLiteral("NOTE"), ftMemo, 1 },
        { QStringLiteral("DATA"), ftBlob, 1 }, { QStringLiteral("OK"), ftBoolean, 0 } });
    table.Open();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    table.LoadFromStream(&buffer);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qn::TVirtualDataset table;
    try {
        // Only the first load may be rejected, with a read error. The second Fill has no try, so
        // saved bytes that fail to load again throw out of the target.
        Fill(table, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    } catch (const qn::EReadError&) {
        return 0;
    }
    const QByteArray saved = SaveAll(table);
    qn::TVirtualDataset again;
    Fill(again, saved);
    // Aborting turns a round trip that does not match into a crash that the fuzzer records.
    if (SaveAll(again) != saved)
        std::abort();
    return 0;
}
