#pragma once

#include "wire/fieldtype.h"
#include "wire/recordvalues.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QVariant>

#include <vector>

class QIODevice;

namespace qn {

class TXReader;
class TXWriter;

// Update status of a record version as the in-memory table keeps it.
enum TUpdateStatus : qint32 { usUnmodified = 0, usModified = 1, usInserted = 2, usDeleted = 3 };

// One version of a record: its update status and one value per field, in field order.
// Values by field type (an invalid QVariant is null):
//   2, 3, 4, 14 int; 25 qlonglong; 5 bool; 6 double; 7, 8 qlonglong fixed point (amount
//   times 10000); 9, 10, 11 double days since 1899-12-30 (TDateTime); binary kinds (see
//   IsBinaryFieldType) QByteArray of ANSI bytes; every other type QString.
// The writer also takes any value QVariant converts to the field's kind. Records read from a
// stream hold their values packed (see TRecordValues).
struct TRecordVersion {
    qint32 state = usUnmodified;
    TRecordValues values;
    // Read: every value is of a kind the sink keeps as it comes (TRecordSink::KeptKinds).
    bool kindsKept = false;
};

// A record as the stream holds it: the newest version first, then older ones. A virtual
// dataset writes one version with state 0; an in-memory table writes its version chain.
using TRecordVersions = std::vector<TRecordVersion>;

// What a data set offers for writing. Skipping records (filters, deleted rows, unloaded
// pages) is the source's business.
class TRecordSource {
public:
    virtual ~TRecordSource() = default;
    // Fills record with the next record to write and returns true; false when none is left.
    // record comes in as the previous call left it, so its storage can be reused.
    virtual bool NextRecord(TRecordVersions& record) = 0;
};

// What a data set does with the records read. A virtual dataset keeps the last version's
// values (each version is stored over the previous one); an in-memory table chains them.
class TRecordSink {
public:
    virtual ~TRecordSink() = default;
    // Called once, before the first record or after reading it, with an estimate of the
    // record count.
    virtual void ReserveRecords(qsizetype estimate) { Q_UNUSED(estimate); }
    // Per field the kinds (bits 1 << TValueKind) the sink keeps as they come, checked as the
    // values are read; nullptr: no check.
    virtual const quint16* KeptKinds() const { return nullptr; }
    virtual void AppendRecord(TRecordVersions&& record) = 0;
};

// Writes the whole record stream: "TPF0", the record list, flushed. Raises EWriteError when
// the stream refuses bytes.
void WriteRecordStream(QIODevice* stream, const QList<TFieldDef>& fields, TRecordSource& source);

// Reads a record stream from the stream's position. A 0-byte stream holds no records.
// recordSize (the sink's bytes per record; 0: the first record's) sizes the reservation estimate.
// Raises EReadError on bad input; records appended before the error stay with the sink.
void ReadRecordStream(QIODevice* stream, const QList<TFieldDef>& fields, TRecordSink& sink,
    qsizetype recordSize = 0);

// The same on bytes, e.g. for the data part of a container item.
QByteArray WriteRecordStream(const QList<TFieldDef>& fields, TRecordSource& source);
void ReadRecordStream(QByteArrayView bytes, const QList<TFieldDef>& fields, TRecordSink& sink,
    qsizetype recordSize = 0);

// One field entry: the null flag and, when not null, the value as its field type wants.
void WriteFieldValue(TXWriter& writer, TFieldType type, const QVariant& value);
// A date, time or date-time value in days. Refused (EReadError) when it is not a time of the
// years 1 to 9999 (NaN and infinities included), so formatting never meets it.
double ReadDays(TXReader& reader);
// One field entry read back. Date and date-time 0.0 read as null; a time of 0.0 (midnight)
// stays a value.
QVariant ReadFieldValue(TXReader& reader, TFieldType type);

} // namespace qn
