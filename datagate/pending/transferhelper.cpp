/*
 * Moves rows between a data set and the data part of a service item in record-stream form.
 * WriteRecords and WritePage write rows from the data set; ReadRecords reads rows and inserts or
 * edits them. The item's structure list gives the order and type of the columns. Bind maps each
 * entry once to the data set field of the same name, null when there is none. Currency and BCD
 * travel as integers scaled by 10000. Header values carry the paging state and the AutoIncList
 * that pairs client and server IDs.
 */
#include "datagate/transferhelper.h"

#include "datagate/adsdatabaseerror.h"
#include "datagate/adsdataset.h"
#include "foundation/floatformat.h"
#include "foundation/numbertext.h"
#include "foundation/stringlist.h"
#include "foundation/win1252.h"
#include "transport/recordstream.h"
#include "transport/servicestream.h"
#include "transport/xreader.h"
#include "transport/xwriter.h"

#include <QBuffer>

#include <cmath>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

// E.g. 12.3456 travels as 123456.
constexpr double kCurrencyScale = 10000.0;

// Only these types go through Apply; others, AutoInc included, are set directly.
bool IsArithmeticType(qint32 type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftLargeint:
    case ftCurrency:
    case ftBCD:
        return true;
    default:
        return false;
    }
}

// The write operation of a structure entry on the field's current value.
double Apply(int operation, double current, double value)
{
    // Operation 2 adds, 3 subtracts, 4 multiplies and 5 divides, with division by zero giving 0;
    // any other nonzero code replaces. E.g. current 10, value 3, operation 3 gives 7.
    switch (operation) {
    case 2:
        return current + value;
    case 3:
        return current - value;
    case 4:
        return current * value;
    case 5:
        return value == 0 ? 0 : current / value;
    default:
        return value;
    }
}

// The value of a field as the record stream wants it for the entry's type.
QVariant StreamValue(const TAdsField& field, qint32 type)
{
    // A null field travels as an invalid QVariant, whatever the entry's type.
    if (field.IsNull())
        return QVariant();
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        return QVariant::fromValue<qlonglong>(field.AsInteger());
    case ftBoolean:
        return field.AsBoolean();
    case ftFloat:
    case ftDate:
    case ftTime:
    case ftDateTime:
        return field.AsFloat();
    case ftCurrency:
    case ftBCD:
        // Rounded after scaling: 1.23455 gives llround(12345.5) = 12346.
        return QVariant::fromValue<qlonglong>(std::llround(field.AsCurrency() * kCurrencyScale));
    default:
        // Binary fields send their bytes as stored, or their text encoded as Windows-1252 when the
        // value is not a byte array.
        if (IsBinaryFieldType(static_cast<TFieldType>(type))) {
            const QVariant value = field.Value();
            return value.typeId() == QMetaType::QByteArray ? value : QVariant(Win1252::encode(field.AsString()));
        }
        return field.AsString();
    }
}

} // namespace

TTransferHelper::TTransferHelper(TServiceStream& item, TAdsDataSet& dataSet, TRetryPolicy retry)
    : m_item(item), m_dataSet(dataSet), m_retry(std::move(retry))
{
}

// Runs once per helper; m_fields stays parallel to the structure as it was at the first call.
void TTransferHelper::Bind()
{
    if (m_bound)
        return;
    m_fields.clear();
    for (const TStruct& entry : m_item.Structure())
        m_fields.push_back(m_dataSet.FindField(entry.Name));
    m_bound = true;
}

void TTransferHelper::WriteRow(TXWriter& writer)
{
    // Each row is a list: the record state, then one value per structure entry, with null for a
    // field the data set lacks.
    writer.WriteListBegin();
    writer.WriteInteger(usUnmodified);
    const TStructList& structure = m_item.Structure();
    for (qsizetype i = 0; i < structure.size(); ++i) {
        const TAdsField* field = m_fields.at(size_t(i));
        WriteFieldValue(writer, static_cast<TFieldType>(structure.at(i).FieldType),
                        field ? StreamValue(*field, structure.at(i).FieldType) : QVariant());
    }
    writer.WriteListEnd();
}

QString TTransferHelper::WriteRecords(int limitKb)
{
    // Starts from the first row and replaces whatever the data part held.
    Bind();
    QByteArray& data = m_item.GetPart(TServiceStream::DataPart);
    data.clear();
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QString suffix;
    int count = 0;
    {
        TXWriter writer(&buffer);
        writer.WriteSignature();
        writer.WriteListBegin();
        for (m_dataSet.First(); !m_dataSet.Eof();) {
            WriteRow(writer);
            // The writer is flushed before the size check, so the buffer holds the row just
            // written. The row that crosses the limit stays in the stream but is not counted: at 1
            // kb, if the third row takes the size to 1100 bytes, three rows are sent and the text
            // says "2 Datensätze und mehr…".
            if (limitKb > 0) {
                writer.FlushBuffer();
                if (buffer.size() > qint64(limitKb) * 1024) {
                    suffix = u" und mehr. Die Rückgabe wurde auf "_s + FormatFloat(u"#.,00 kb"_s, limitKb)
                        + u" eingeschränkt."_s;
                    break;
                }
            }
            m_dataSet.Next();
            ++count;
        }
        writer.WriteListEnd();
        writer.FlushBuffer();
    }
    if (count == 1)
        return u"Ein Datensatz"_s + suffix;
    return QString::number(count) + u" Datensätze"_s + suffix;
}

QString TTransferHelper::WritePage(int pageSize, qint64 gotoId, int& position, int& total,
                                   const QString& key, int pageNumber)
{
    // pageNumber is a local copy; position and total come in as the caller's state and go back
    // updated.
    Bind();
    TStringList& values = m_item.Values();
    bool found = false;
    // A missing ID gets one refresh and a second search, for rows added since the cursor opened.
    if (gotoId != 0) {
        found = m_dataSet.Locate(u"ID"_s, gotoId);
        if (!found) {
            m_dataSet.Refresh();
            found = m_dataSet.Locate(u"ID"_s, gotoId);
        }
    }
    // The cursor is aligned back to the first row of the page holding the ID. With page size 20 at
    // row 45, the offset is 44 % 20 = 4, the page is 44 / 20 + 1 = 3, and the cursor moves back to
    // row 41.
    if (found) {
        total = m_dataSet.RecordCount();
        position = m_dataSet.RecNo();
        const int offset = (position - 1) % pageSize;
        pageNumber = (position - 1) / pageSize + 1;
        m_dataSet.MoveBy(-offset);
        position -= offset;
        values.SetValue(u"PageGotoPageNum"_s, QString::number(pageNumber));
        values.SetValue(u"PageGotoOffset"_s, QString::number(offset));
    } else {
        // A total of 0 marks a first request: the rows are counted and the cursor starts at row 1.
        if (total == 0) {
            total = m_dataSet.RecordCount();
            position = 1;
            m_dataSet.First();
        }
        if (pageNumber == 1) {
            if (m_dataSet.RecNo() != 1 || m_dataSet.Eof())
                m_dataSet.First();
            position = 1;
        } else {
            // Stepping row by row to the page's first row; the engine jumps there at once.
            const int first = pageNumber * pageSize - pageSize + 1;
            // The move is relative to the position the caller passed in, so that value must match
            // the cursor's real row. E.g. page 3 of size 20 from position 21 moves by 20 to row
            // 41.
            m_dataSet.MoveBy(first - position);
            position = first;
        }
        if (gotoId != 0)
            values.SetValue(u"PageGotoError"_s, QString::number(gotoId));
    }

    QByteArray& data = m_item.GetPart(TServiceStream::DataPart);
    data.clear();
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    {
        TXWriter writer(&buffer);
        writer.WriteSignature();
        writer.WriteListBegin();
        // Writes at most pageSize rows, moving position one past each row written.
        for (int written = 0; written < pageSize && !m_dataSet.Eof(); ++written) {
            WriteRow(writer);
            m_dataSet.Next();
            ++position;
        }
        writer.WriteListEnd();
        writer.FlushBuffer();
    }
    // At the end, position has gone one past the last row. With 45 rows, page 3 starts at 41,
    // writes 5 rows and ends at 46, reported as 45.
    if (m_dataSet.Eof())
        --position;

    values.SetValue(u"PageModePosition"_s, QString::number(position));
    values.SetValue(u"PageModeUID"_s, key);
    values.SetValue(u"PageNumber"_s, QString::number(pageNumber));
    values.SetValue(u"PageModeSize"_s, QString::number(pageSize));
    values.SetValue(u"TotalRowsAffected"_s, QString::number(total));
    values.SetValue(u"BOF"_s, m_dataSet.Bof() ? u"1"_s : u"0"_s);
    values.SetValue(u"EOF"_s, m_dataSet.Eof() ? u"1"_s : u"0"_s);
    // Rounds up: 45 rows of 20 give 2 + 1 = 3 pages.
    values.SetValue(u"PageCount"_s, QString::number(total / pageSize + (total % pageSize ? 1 : 0)));
    return QString::number(total) + u" Datensätze"_s;
}

void TTransferHelper::StoreValue(int entry, const QVariant& value, bool keyed)
{
    TAdsField* field = m_fields.at(size_t(entry));
    const TStruct& def = m_item.Structure().at(entry);
    const int operation = def.Flag1;
    // A missing field, an operation of 0 or an AutoInc entry leaves the field untouched.
    if (!field || operation == 0 || def.FieldType == ftAutoInc)
        return;
    // A null value clears the field only on rows found by their unique key; otherwise the stored
    // value is kept.
    if (value.isNull()) {
        if (keyed)
            field->Clear();
        return;
    }
    if (IsArithmeticType(def.FieldType)) {
        double number = value.toDouble();
        // Currency and BCD arrive as scaled integers, so 123456 becomes 12.3456.
        if (def.FieldType == ftCurrency || def.FieldType == ftBCD)
            number = value.toLongLong() / kCurrencyScale;
        const double current = field->IsNull() ? 0 : field->AsFloat();
        const double result = Apply(operation, current, number);
        // Other arithmetic types are rounded: adding 2.6 to an Integer 5 stores 8.
        if (def.FieldType == ftFloat || def.FieldType == ftLargeint)
            field->SetAsFloat(result);
        else if (def.FieldType == ftCurrency || def.FieldType == ftBCD)
            field->SetAsCurrency(result);
        else
            field->SetAsInteger(std::llround(result));
        return;
    }
    field->SetValue(value);
}

int TTransferHelper::ReadRecords()
{
    Bind();
    TStringList& values = m_item.Values();
    TStringList lines;
    // Each line is "client=server" in row order. The header entry is emptied first, so an empty
    // data part answers with an empty list.
    lines.SetCommaText(values.Values(u"AutoIncList"_s));
    values.SetValue(u"AutoIncList"_s, QString());

    const TStructList& structure = m_item.Structure();
    TAdsField* autoInc = nullptr;
    for (qsizetype i = 0; i < structure.size(); ++i) {
        if (structure.at(i).FieldType == ftAutoInc) {
            autoInc = m_fields.at(size_t(i));
            break;
        }
    }
    // The list only decides insert or edit when the structure has an AutoInc entry.
    const bool linesMatter = lines.Count() > 0 && autoInc;

    TStringList answer;
    int inserted = 0;
    QBuffer buffer(&m_item.GetPart(TServiceStream::DataPart));
    buffer.open(QIODevice::ReadOnly);
    if (buffer.size() == 0)
        return 0;
    TXReader reader(&buffer);
    reader.ReadSignature();
    reader.ReadListBegin();
    for (int row = 0; !reader.EndOfList(); ++row) {
        reader.ReadListBegin();
        reader.ReadInteger(); // record state
        // Rows past the end of the list get 0 and 0 and take the keyed path.
        const qint64 client = row < lines.Count() ? StrToInt64Def(lines.Names(row), 0) : 0;
        const qint64 server = row < lines.Count() ? StrToInt64Def(lines.ValueFromIndex(row), 0) : 0;
        bool insert = false;
        bool keyed = false;
        int entry = 0;
        // Server -1 means insert; a positive server ID must be found in the AutoInc field, or the
        // row raises.
        if (linesMatter && server == -1) {
            insert = true;
        } else if (linesMatter && server > 0) {
            if (!m_dataSet.Locate(autoInc->FieldName(), server))
                throw EADSDatabaseError(u"Datensatz nicht gefunden."_s);
        } else {
            // The first value is the unique key. A key not found raises unless the key column is
            // "__UID__", in which case the row is inserted.
            keyed = true;
            if (structure.isEmpty() || reader.EndOfList())
                throw EADSDatabaseError(u"Missing Unique-Field first."_s);
            const QVariant key = ReadFieldValue(reader, static_cast<TFieldType>(structure.at(0).FieldType));
            const QString text = key.typeId() == QMetaType::QByteArray ? Win1252::decode(key.toByteArray())
                                                                        : key.toString();
            if (key.isNull() || text.isEmpty())
                throw EADSDatabaseError(u"Missing Unique-Field first."_s);
            const QString keyName = structure.at(0).Name;
            if (!m_dataSet.FindField(keyName))
                throw EADSDatabaseError(u"Missing Unique-Field first."_s);
            const bool exists = m_dataSet.Locate(keyName, text);
            if (!exists && keyName != u"__UID__"_s)
                throw EADSDatabaseError(u"Missing __UID__  first."_s);
            insert = !exists;
            // The key is already written as text, so storing the values starts at the second
            // entry.
            entry = 1;
            if (insert)
                m_retry.Run([&] { m_dataSet.Insert(); });
            else
                m_retry.Run([&] { m_dataSet.Edit(); });
            m_dataSet.FieldByName(keyName).SetAsString(text);
        }
        if (!keyed) {
            if (insert)
                m_retry.Run([&] { m_dataSet.Insert(); });
            else
                m_retry.Run([&] { m_dataSet.Edit(); });
        }
        // Values past the structure are skipped; a short row leaves the remaining fields as they
        // were.
        for (; entry < structure.size() && !reader.EndOfList(); ++entry)
            StoreValue(entry, ReadFieldValue(reader, static_cast<TFieldType>(structure.at(entry).FieldType)), keyed);
        while (!reader.EndOfList())
            reader.SkipValue();
        reader.ReadListEnd();
        // Each row is posted on its own, so an error in a later row leaves the earlier rows
        // posted.
        m_retry.Run([&] { m_dataSet.Post(); });
        if (insert)
            ++inserted;
        // Pairs the client ID with the AutoInc value after the post. E.g. "3=-1" answers "3=118"
        // when the insert got ID 118.
        if (autoInc)
            answer.Add(QString::number(client) + u'=' + autoInc->AsString());
    }
    reader.ReadListEnd();
    values.SetValue(u"AutoIncList"_s, answer.CommaText());
    return inserted;
}

} // namespace qn
