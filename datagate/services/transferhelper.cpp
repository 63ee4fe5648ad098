/*
 * Moves rows between a data set and a call item's data part as a record stream. Bind maps the
 * item's structure entries to fields once per helper. WriteRecords and WritePage stream rows out
 * through TDataPartWriter, and WritePage also stores the cursor's page values in the item.
 * ReadRecords runs StoreRows twice: a pass without apply only reads and checks every row and notes
 * each row's UID, then the applying pass stores the rows, with StoreValue applying each entry's
 * write operation to the stored value. Edit, insert and post run through the retry policy only in
 * the applying pass.
 */
#include "datagate/services/transferhelper.h"

#include "datagate/engine/adsdatabaseerror.h"
#include "datagate/engine/adsdataset.h"
#include "datagate/services/recordrowwriter.h"
#include "foundation/text/floatformat.h"
#include "foundation/text/numbertext.h"
#include "foundation/files/stringlist.h"
#include "foundation/text/win1252.h"
#include "wire/recordstream.h"
#include "wire/servicestream.h"
#include "wire/xreader.h"
#include "wire/xwriter.h"

#include <QBuffer>

#include <cmath>
#include <limits>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

// Amounts travel as integers scaled by 10000: 199900 on the wire is 19.99.
constexpr double kCurrencyScale = 10000.0;

// Values of a structure entry's Flag1; any other value acts as woSet in both Apply overloads, and
// woSkip never reaches them because StoreValue returns first.
enum TWriteOperation { woSkip = 0, woSet = 1, woAdd = 2, woSubtract = 3, woMultiply = 4, woDivide = 5 };

bool IsIntegerKind(qint32 type)
{
    return type == ftSmallint || type == ftInteger || type == ftWord || type == ftLargeint;
}

bool IsAmountKind(qint32 type)
{
    return type == ftCurrency || type == ftBCD;
}

// Division by 0 gives 0 instead of infinity; dividing 10 by 4 gives 2.5.
double Apply(int operation, double current, double value)
{
    switch (operation) {
    case woAdd:
        return current + value;
    case woSubtract:
        return current - value;
    case woMultiply:
        return current * value;
    case woDivide:
        return value == 0 ? 0 : current / value;
    default:
        return value;
    }
}

// Whole numbers stay exact; a result beyond 64 bits is refused rather than wrapped.
qint64 Apply(int operation, qint64 current, qint64 value, const QString& fieldName)
{
    qint64 result = value;
    bool overflow = false;
    switch (operation) {
    case woAdd:
        overflow = __builtin_add_overflow(current, value, &result);
        break;
    case woSubtract:
        overflow = __builtin_sub_overflow(current, value, &result);
        break;
    case woMultiply:
        overflow = __builtin_mul_overflow(current, value, &result);
        break;
    case woDivide:
        // Of all quotients, only the minimum divided by -1 overflows 64 bits, and it raises;
        // division by 0 gives 0, and division truncates, so 10 / 4 gives 2.
        overflow = value == -1 && current == std::numeric_limits<qint64>::min();
        result = value == 0 || overflow ? 0 : current / value;
        break;
    default:
        break;
    }
    if (overflow)
        throw EADSDatabaseError(u"Zahlenüberlauf in "_s + fieldName);
    return result;
}

// Byte-array keys are decoded as Windows-1252; any other key uses QVariant's text.
QString KeyText(const QVariant& key)
{
    return key.typeId() == QMetaType::QByteArray ? Win1252::decode(key.toByteArray()) : key.toString();
}

// part 4 written afresh through a buffered writer.
class TDataPartWriter {
public:
    // Clearing the part first makes each write replace whatever data the item carried; the
    // signature and list start are written at once, so Finish must run to close the list.
    explicit TDataPartWriter(QByteArray& part) : m_buffer(&part)
    {
        part.clear();
        m_buffer.open(QIODevice::WriteOnly);
        m_writer.emplace(&m_buffer);
        m_writer->WriteSignature();
        m_writer->WriteListBegin();
    }
    TXWriter& Writer() { return *m_writer; }
    // Flushing first makes the size include bytes still held in the writer, so the limit check
    // sees every row written so far.
    qint64 BytesWritten()
    {
        m_writer->FlushBuffer();
        return m_buffer.size();
    }
    void Finish()
    {
        m_writer->WriteListEnd();
        m_writer->FlushBuffer();
    }

private:
    QBuffer m_buffer;
    std::optional<TXWriter> m_writer;
};

} // namespace

TTransferHelper::TTransferHelper(TServiceStream& item, TAdsDataSet& dataSet, TRetryPolicy retry)
    : m_item(item), m_dataSet(dataSet), m_retry(std::move(retry))
{
}

// m_fields keeps one pointer per structure entry, in structure order, so entry indexes and field
// indexes stay aligned.
void TTransferHelper::Bind()
{
    if (m_bound)
        return;
    QStringList names;
    names.reserve(m_item.Structure().size());
    for (const TStruct& entry : m_item.Structure())
        names << entry.Name;
    m_fields = m_dataSet.FindFields(names);
    m_bound = true;
}

QString TTransferHelper::WriteRecords(int limitKb)
{
    Bind();
    TRecordRowWriter rows(m_item.Structure(), m_fields, m_dataSet);
    TDataPartWriter part(m_item.GetPart(TServiceStream::DataPart));
    QString suffix;
    int count = 0;
    // Next runs only after the limit check, so a break leaves the cursor on the row that crossed
    // the limit.
    for (m_dataSet.First(); !m_dataSet.Eof();) {
        rows.Write(part.Writer());
        // Example: with a 1 KB limit and rows of about 300 bytes, the fourth row takes the part
        // past 1024 bytes, so the data holds four rows while the count says three.
        if (limitKb > 0 && part.BytesWritten() > qint64(limitKb) * 1024) {
            // The row that crossed the limit stays in the data but is not counted.
            suffix = u" und mehr. Die Rückgabe wurde auf "_s + FormatFloat(u"#.,00 kb"_s, limitKb)
                + u" eingeschränkt."_s;
            break;
        }
        m_dataSet.Next();
        ++count;
    }
    part.Finish();
    // One row gets its own wording; 0 and every other count use the number.
    if (count == 1)
        return u"Ein Datensatz"_s + suffix;
    return QString::number(count) + u" Datensätze"_s + suffix;
}

QString TTransferHelper::WritePage(int pageSize, qint64 gotoId, int& position, int& total,
                                   const QString& key, int pageNumber)
{
    // A page size below 1 raises before any cursor state changes, which also keeps the divisions
    // below clear of zero.
    if (pageSize < 1)
        throw EADSDatabaseError(u"Ungültige Seitengröße: "_s + QString::number(pageSize));
    pageNumber = qMax(pageNumber, 1);
    Bind();
    TStringList& values = m_item.Values();
    bool found = false;
    if (gotoId != 0) {
        // A miss is tried once more after Refresh, so a row added since the cursor was opened can
        // still be found.
        found = m_dataSet.Locate(u"ID"_s, gotoId);
        if (!found) {
            m_dataSet.Refresh();
            found = m_dataSet.Locate(u"ID"_s, gotoId);
        }
    }
    if (found) {
        total = m_dataSet.RecordCount();
        position = m_dataSet.RecNo();
        // Example with page size 10: the row at position 17 has offset (17 - 1) % 10 = 6 and page
        // 2, so the cursor moves back 6 to row 11, where that page begins.
        const int offset = (position - 1) % pageSize;
        pageNumber = (position - 1) / pageSize + 1;
        m_dataSet.MoveBy(-offset);
        position -= offset;
        values.SetValue(u"PageGotoPageNum"_s, QString::number(pageNumber));
        values.SetValue(u"PageGotoOffset"_s, QString::number(offset));
    } else {
        // A total of 0 marks a new cursor: the rows are counted and reading starts at row 1;
        // otherwise total and position carry over from the caller's previous call.
        if (total == 0) {
            total = m_dataSet.RecordCount();
            position = 1;
            m_dataSet.First();
        }
        if (pageNumber == 1) {
            // Page 1 rewinds unless the data set already stands on row 1 with rows left.
            if (m_dataSet.RecNo() != 1 || m_dataSet.Eof())
                m_dataSet.First();
            position = 1;
        } else {
            // The cursor's position is the data set's row: step from there to the page's
            // first row.
            // Far pages of a client's numbers must not overflow: past the end is past the end.
            const int first = int(std::min<qint64>(qint64(pageNumber) * pageSize - pageSize + 1,
                                                   std::numeric_limits<int>::max() / 2));
            // Example: page 3 of size 10 starts at row 21; coming from position 11 the cursor
            // moves 10 rows. The first row is computed in 64 bits and capped at half of int's
            // maximum, so neither it nor first - position overflows int. If the move runs past the
            // end, position becomes RecordCount() + 1.
            m_dataSet.MoveBy(first - position);
            // A page past the end leaves the data set on its last row: the position follows
            // the row really reached, or the next request would start from a wrong row.
            position = m_dataSet.Eof() ? m_dataSet.RecordCount() + 1 : first;
        }
        // A goto id that was not found is reported in PageGotoError, and the page that was asked
        // for is sent instead.
        if (gotoId != 0)
            values.SetValue(u"PageGotoError"_s, QString::number(gotoId));
    }

    TRecordRowWriter rows(m_item.Structure(), m_fields, m_dataSet);
    // A page holds only the fields asked for: its rows are read with those alone.
    const TAdsFieldReadLimit limit(m_dataSet, rows.FieldsWritten());
    TDataPartWriter part(m_item.GetPart(TServiceStream::DataPart));
    // Each row written moves position on by one: page 1 of 25 rows at size 10 leaves position at
    // 11, the first row of the next page.
    for (int written = 0; written < pageSize && !m_dataSet.Eof(); ++written) {
        rows.Write(part.Writer());
        m_dataSet.Next();
        ++position;
    }
    part.Finish();
    // At the end, position would be one past the last row; it is pulled back to the last row, so
    // it reads 25 after the last page of 25 rows.
    if (m_dataSet.Eof())
        --position;

    values.SetValue(u"PageModePosition"_s, QString::number(position));
    values.SetValue(u"PageModeUID"_s, key);
    values.SetValue(u"PageNumber"_s, QString::number(pageNumber));
    values.SetValue(u"PageModeSize"_s, QString::number(pageSize));
    values.SetValue(u"TotalRowsAffected"_s, QString::number(total));
    values.SetValue(u"BOF"_s, m_dataSet.Bof() ? u"1"_s : u"0"_s);
    values.SetValue(u"EOF"_s, m_dataSet.Eof() ? u"1"_s : u"0"_s);
    // The page count rounds up: 25 rows at 10 a page give 2 + 1 = 3.
    values.SetValue(u"PageCount"_s, QString::number(total / pageSize + (total % pageSize ? 1 : 0)));
    return QString::number(total) + u" Datensätze"_s;
}

QVariant TTransferHelper::StoreValue(int entry, TXReader& reader, bool keyed, bool insert, bool apply)
{
    const TStruct& def = m_item.Structure().at(entry);
    const auto type = static_cast<TFieldType>(def.FieldType);
    QVariant value;
    bool empties = keyed; // an empty value empties the field only in rows found by key
    if (type == ftDate || type == ftDateTime) {
        // A date sent as 0 empties the field in any case.
        if (!reader.ReadBoolean()) {
            // A true flag before a date leaves the value null; otherwise a day count follows.
            const double days = ReadDays(reader);
            if (days == 0)
                empties = true;
            else
                value = days;
        }
    } else {
        value = ReadFieldValue(reader, type);
    }
    TAdsField* field = m_fields.at(size_t(entry));
    // Entries without a field, entries marked skip and auto-increment entries are still read so
    // that the stream advances, but they are never stored; the value read is still returned.
    if (!field || def.Flag1 == woSkip || type == ftAutoInc)
        return value;
    // A null value clears the field only in keyed rows, and only when applying; in rows chosen by
    // auto-increment lines the field keeps its content. A date of 0 has already set empties, so it
    // clears the field in both kinds of row.
    if (value.isNull()) {
        if (empties && apply)
            field->Clear();
        return value;
    }
    // Checking works on the row found (a new row starts from nothing), so that a value the
    // field cannot take raises before any row is stored.
    const bool fromNothing = insert || field->IsNull();
    QVariant result;
    if (IsIntegerKind(type)) {
        // Example: add with a stored 10 and 4 sent gives 14; a new row or a null field starts from
        // 0, so add 4 gives 4 there.
        result = Apply(def.Flag1, fromNothing ? 0 : field->AsInteger(), value.toLongLong(), field->FieldName());
    } else if (type == ftFloat) {
        result = Apply(def.Flag1, fromNothing ? 0 : field->AsFloat(), value.toDouble());
    } else if (IsAmountKind(type)) {
        // Amounts arrive scaled, so 40000 sent is 4.0; the result is rounded to four decimals.
        // Dividing a stored 10 by 4 gives 2.5.
        result = std::round(Apply(def.Flag1, fromNothing ? 0 : field->AsCurrency(), value.toLongLong() / kCurrencyScale)
                            * kCurrencyScale) / kCurrencyScale;
    } else {
        result = value;
    }
    // Without apply, the result goes through Normalize with the field's name, type and size, so
    // the checking pass meets a value the field cannot take before any row is stored.
    if (apply)
        field->SetValue(result);
    else
        TAdsField::Normalize(TAdsFieldDef{field->FieldName(), field->DataType(), field->Size()}, result);
    // The value as read is returned, not the result, so the UID noted for a row is the one that
    // was sent.
    return value;
}

int TTransferHelper::StoreRows(const QByteArray& data, const TStringList& lines, bool apply, TStringList& answer)
{
    const TStructList& structure = m_item.Structure();
    TAdsField* autoInc = nullptr;
    int uidEntry = -1;
    // Only the first auto-increment entry and the first __UID__ entry that has a field are used.
    for (qsizetype i = 0; i < structure.size(); ++i) {
        if (!autoInc && structure.at(i).FieldType == ftAutoInc)
            autoInc = m_fields.at(size_t(i));
        if (uidEntry < 0 && m_fields.at(size_t(i)) && structure.at(i).Name.compare(u"__UID__"_s, Qt::CaseInsensitive) == 0)
            uidEntry = int(i);
    }
    // The checking pass rebuilds the UID list that the applying pass then reads row by row.
    if (!apply)
        m_rowUids.clear();
    // Auto-increment lines decide insert or update only when the list has lines and the
    // structure's auto-increment entry has a field; otherwise every row is keyed by its first
    // entry.
    const bool linesMatter = lines.Count() > 0 && autoInc;
    // Without apply, insert, edit and post never run, so the checking pass leaves the data set's
    // state as it found it.
    auto run = [&](const std::function<void()>& work) {
        if (apply)
            RunRetried(m_retry, work);
    };

    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    TXReader reader(&buffer);
    int inserted = 0;
    reader.ReadSignature();
    reader.ReadListBegin();
    for (int row = 0; !reader.EndOfList(); ++row) {
        reader.ReadListBegin();
        reader.ReadInteger(); // record state
        // Line i is "client=server": "7=-1" means client 7 and a new row, while "8=42" means an
        // update of the row with ID 42. A missing row line or a non-number counts as 0, and a
        // server value of 0 keys the row by its first entry.
        const qint64 client = row < lines.Count() ? StrToInt64Def(lines.Names(row), 0) : 0;
        const qint64 server = row < lines.Count() ? StrToInt64Def(lines.ValueFromIndex(row), 0) : 0;
        bool insert = false;
        const bool keyed = !(linesMatter && (server == -1 || server > 0));
        int entry = 0;
        if (!keyed) {
            insert = server == -1;
            // A new row sent again (its answer was lost) is the row its UID already names.
            const QString uid = apply && insert && size_t(row) < m_rowUids.size() ? m_rowUids[size_t(row)] : QString();
            // Only in the applying pass is a UID known for a row marked new; finding that UID
            // turns the insert into an edit. In both passes a server id that is not in the table
            // raises.
            if (!uid.isEmpty() && m_dataSet.Locate(m_fields.at(size_t(uidEntry))->FieldName(), uid))
                insert = false;
            else if (!insert && !m_dataSet.Locate(autoInc->FieldName(), server))
                throw EADSDatabaseError(u"Datensatz nicht gefunden."_s);
            if (insert)
                run([&] { m_dataSet.Insert(); });
            else
                run([&] { m_dataSet.Edit(); });
        } else {
            // Keyed rows need a first entry holding the key: an empty structure or an empty row
            // raises.
            if (structure.isEmpty() || reader.EndOfList())
                throw EADSDatabaseError(u"Missing Unique-Field first."_s);
            const QString keyName = structure.at(0).Name;
            const QString key = KeyText(ReadFieldValue(reader, static_cast<TFieldType>(structure.at(0).FieldType)));
            if (key.isEmpty() || !m_fields.at(0))
                throw EADSDatabaseError(u"Missing Unique-Field first."_s);
            const bool exists = m_dataSet.Locate(keyName, key);
            // A key that is not found raises unless the first entry is named exactly __UID__, so
            // only rows keyed by __UID__ can be inserted this way.
            if (!exists && keyName != u"__UID__"_s)
                throw EADSDatabaseError(u"Missing __UID__  first."_s);
            insert = !exists;
            if (insert)
                run([&] { m_dataSet.Insert(); });
            else
                run([&] { m_dataSet.Edit(); });
            // The key goes into the new or edited row, and reading continues from entry 1.
            if (apply)
                m_fields.at(0)->SetAsString(key);
            entry = 1;
        }
        QString uid;
        // Reading stops at the end of the structure or the end of the row, whichever comes first,
        // so fields after a short row are left alone.
        for (; entry < structure.size() && !reader.EndOfList(); ++entry) {
            const QVariant value = StoreValue(entry, reader, keyed, insert, apply);
            if (entry == uidEntry)
                uid = KeyText(value);
        }
        if (!apply)
            m_rowUids.push_back(uid);
        // Older versions of the record may follow; the newest one is stored.
        while (!reader.EndOfList())
            reader.SkipValue();
        reader.ReadListEnd();
        run([&] { m_dataSet.Post(); });
        if (insert)
            ++inserted;
        // One answer line per row wherever an auto-increment field exists: "7=26" for a new row,
        // and client 0 for keyed rows.
        if (autoInc && apply)
            answer.Add(QString::number(client) + u'=' + autoInc->AsString());
    }
    reader.ReadListEnd();
    return inserted;
}

int TTransferHelper::ReadRecords()
{
    Bind();
    TStringList& values = m_item.Values();
    TStringList lines;
    // AutoIncList is removed before the rows are read, so a raise leaves the item without it; on
    // success the answer replaces it.
    lines.SetCommaText(values.Values(u"AutoIncList"_s));
    const qsizetype listed = values.IndexOfName(u"AutoIncList"_s);
    if (listed >= 0)
        values.Delete(listed);
    const QByteArray data = m_item.GetPart(TServiceStream::DataPart);
    // With no data part, 0 rows are stored and AutoIncList stays removed.
    if (data.isEmpty())
        return 0;

    TStringList answer;
    // All rows are read and checked first (stream, keys, rows to update, values), so that
    // bad input stores nothing; then they are stored.
    StoreRows(data, lines, false, answer);
    int inserted = 0;
    try {
        inserted = StoreRows(data, lines, true, answer);
    } catch (...) {
        // A failure while storing cancels a pending edit or insert, so the data set returns to
        // browse before the error goes on; rows already posted in this pass are not undone here.
        if (m_dataSet.State() == TAdsDataSet::TState::Edit || m_dataSet.State() == TAdsDataSet::TState::Insert)
            m_dataSet.Cancel();
        throw;
    }
    values.SetValue(u"AutoIncList"_s, answer.CommaText());
    return inserted;
}

} // namespace qn
