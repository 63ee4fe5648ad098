/*
 * Serves three functions on a number-range table named "DN_" + the target table, in the folder
 * given by element 9 of the item. GETDOCNUM draws the next number and writes it into rows of the
 * target. GETDOCNUMSETUP reports a range row's settings with a hash of them. SETDOCNUMSETUP writes
 * settings back only while that hash still matches. ProcessRequest connects, opens or creates the
 * range table and then dispatches. Both tables stay open between calls and are reopened when the
 * name or folder changes. Errors go to the result's error slot, and the item is emptied.
 */
#include "datagate/numberservice.h"

#include "datagate/adsdatabaseerror.h"
#include "datagate/createdataset.h"
#include "datagate/docnummodel.h"
#include "datagate/serviceenvironment.h"
#include "foundation/numbertext.h"
#include "foundation/stringlist.h"
#include "foundation/win1252.h"
#include "transport/internalmessage.h"
#include "transport/servicestream.h"

#include <QCryptographicHash>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

// ID is the key TLockedRows uses to find rows again, RANGE is the lookup column, UID the running
// counter, SUID further counters as text lines, FORMAT the pattern and LNUM the last number drawn.
TStructList RangeStructure()
{
    TStructList structure;
    structure << TStruct{u"ID"_s, ftAutoInc, 0, 2, 0} << TStruct{u"RANGE"_s, ftInteger, 0, 1, 0}
              << TStruct{u"UID"_s, ftInteger, 0, 1, 0} << TStruct{u"FORMAT"_s, ftString, 0, 0, 100}
              << TStruct{u"LNUM"_s, ftString, 0, 1, 100} << TStruct{u"SUID"_s, ftMemo, 0, 0, 0};
    return structure;
}

QString Element(const TServiceStream& item, int index)
{
    const QList<TVariant>& values = item.Message().Values;
    return index < values.size() && !values.at(index).IsArray() ? values.at(index).ToString() : QString();
}

// Releases the record locks taken for a number, whatever happens.
class TLockedRows {
public:
    TLockedRows(const TRetryPolicy& retry) : m_retry(retry) {}
    ~TLockedRows()
    {
        // Each row is found again by its ID, because the cursor may have moved since it was
        // locked. Engine errors are swallowed so the destructor does not throw while an exception
        // is already unwinding.
        for (auto& [table, row] : m_rows) {
            try {
                if (table->Locate(u"ID"_s, row))
                    table->UnlockRecord();
            } catch (const EADSDatabaseError&) {
            }
        }
    }
    // The table must already be positioned on the row; its ID is recorded for the later unlock.
    void Lock(TAdsTable& table)
    {
        m_retry.Run([&] { table.LockRecord(); });
        m_rows.push_back({&table, table.FieldByName(u"ID"_s).AsInteger()});
    }

private:
    const TRetryPolicy& m_retry;
    std::vector<std::pair<TAdsTable*, qint64>> m_rows;
};

} // namespace

TNumberService::TNumberService(const TServiceEnvironment& environment)
    : TADSCustomService(environment), m_rangeTable(&m_connection)
{
}

// Example: target "RECHNUNG" uses "DN_RECHNUNG". A missing table is created with RangeStructure in
// the folder, and a failed creation raises with the creator's error text.
void TNumberService::OpenRangeTable(const QString& folder, const QString& target)
{
    const QString name = u"DN_"_s + target;
    if (m_rangeTable.Active() && m_rangeTable.TableName() == name)
        return;
    m_rangeTable.Close();
    m_rangeTable.SetConnection(&m_connection);
    m_rangeTable.SetTableName(name);
    if (!m_rangeTable.Exists()) {
        TCreateDataset creator;
        if (creator.CreateTable(RangeStructure(), folder, {}, name) == TCreateDataset::crFailed)
            throw EADSDatabaseError(creator.LastError);
    }
    m_rangeTable.Open();
}

void TNumberService::OpenTargetTable(const QString& target)
{
    if (m_table.Active() && m_table.TableName() == target)
        return;
    m_table.Close();
    m_table.SetTableName(target);
    m_table.Open();
}

// Leaves the range table on the row for the range. A new row gets the default format and counter 1
// and is posted at once, with insert and post retried.
void TNumberService::EnsureRangeRow(qint64 range)
{
    if (m_rangeTable.Locate(u"RANGE"_s, range))
        return;
    m_environment.retry.Run([&] { m_rangeTable.Insert(); });
    m_rangeTable.FieldByName(u"FORMAT"_s).SetAsString(QString::fromUtf16(TDocNumModel::kDefaultFormat));
    m_rangeTable.FieldByName(u"RANGE"_s).SetAsInteger(range);
    m_rangeTable.FieldByName(u"UID"_s).SetAsInteger(1);
    m_environment.retry.Run([&] { m_rangeTable.Post(); });
}

// Formats the next number of the current range row, which must be in edit mode.
QString TNumberService::DrawNumber(const QString& date)
{
    // FormatDocNumber takes the counters and the running number by reference and may change both;
    // they are written back to SUID and UID only in the edit buffer, so the caller's Post makes
    // them stick.
    TStringList counters;
    counters.SetText(m_rangeTable.FieldByName(u"SUID"_s).AsString());
    qint64 running = m_rangeTable.FieldByName(u"UID"_s).AsInteger();
    const QString number =
        TDocNumModel::FormatDocNumber(m_rangeTable.FieldByName(u"FORMAT"_s).AsString(), date, counters, running);
    m_rangeTable.FieldByName(u"LNUM"_s).SetAsString(number);
    m_rangeTable.FieldByName(u"UID"_s).SetAsInteger(running);
    m_rangeTable.FieldByName(u"SUID"_s).SetAsString(counters.Text());
    return number;
}

// MD5 in uppercase hex over FORMAT, UID and SUID encoded as Windows-1252. A change to any of the
// three between loading and saving the setup changes the hash; RANGE and LNUM are not part of it.
QString TNumberService::SetupHash()
{
    const QString text = m_rangeTable.FieldByName(u"FORMAT"_s).AsString()
        + m_rangeTable.FieldByName(u"UID"_s).AsString() + m_rangeTable.FieldByName(u"SUID"_s).AsString();
    return QString::fromLatin1(QCryptographicHash::hash(Win1252::encode(text), QCryptographicHash::Md5).toHex().toUpper());
}

void TNumberService::GetDocNum(TServiceStream& item, const QString& target, QList<TVariant>& result)
{
    OpenTargetTable(target);
    const TStringList& values = item.Values();
    // NumAutoInc carries the target row's ID in and the drawn number out; a missing or unparsable
    // value gives 0.
    const qint64 targetId = StrToInt64Def(values.Values(u"NumAutoInc"_s), 0);
    const QString fieldName = values.Values(u"NumFieldName"_s);
    const qint64 range = StrToInt64Def(values.Values(u"NumRange"_s), 0);
    const QString date = values.Values(u"NumDate"_s);
    TStringList orgRecords;
    orgRecords.SetCommaText(values.Values(u"WriteOrgRecords"_s));
    item.Values().Clear();

    QString number;
    try {
        // Taking the number and moving the range on happen in one transaction, so that no
        // other connection can draw between the read and the write.
        TAdsTransaction transaction(m_connection);
        {
            // The inner block ends before Commit, so the row locks are released before the commit,
            // and during unwinding when something throws.
            TLockedRows locks(m_environment.retry);
            EnsureRangeRow(range);
            locks.Lock(m_rangeTable);
            // With no WriteOrgRecords and the target row found, that row is locked along with the
            // range row. Otherwise the number goes unlocked into each listed row that is found,
            // and unknown IDs are skipped. A number is drawn and the range posted even when no row
            // receives it.
            if (orgRecords.Count() == 0 && m_table.Locate(u"ID"_s, targetId)) {
                locks.Lock(m_table);
                m_environment.retry.Run([&] { m_rangeTable.Edit(); });
                m_environment.retry.Run([&] { m_table.Edit(); });
                number = DrawNumber(date);
                m_table.FieldByName(fieldName).SetAsString(number);
                m_environment.retry.Run([&] { m_table.Post(); });
            } else {
                m_environment.retry.Run([&] { m_rangeTable.Edit(); });
                number = DrawNumber(date);
                for (const QString& id : orgRecords.List()) {
                    if (!m_table.Locate(u"ID"_s, id))
                        continue;
                    m_environment.retry.Run([&] { m_table.Edit(); });
                    m_table.FieldByName(fieldName).SetAsString(number);
                    m_environment.retry.Run([&] { m_table.Post(); });
                }
            }
            m_environment.retry.Run([&] { m_rangeTable.Post(); });
        }
        transaction.Commit();
    } catch (const std::exception&) {
        if (m_rangeTable.State() != TAdsDataSet::TState::Browse)
            m_rangeTable.Cancel();
        if (m_table.State() != TAdsDataSet::TState::Browse)
            m_table.Cancel();
        number.clear();
    }
    item.Values().SetValue(u"NumAutoInc"_s, number);
    if (number.isEmpty())
        result[kResultError] = u"Nummer verweigert ["_s + target + u']';
    else
        result[kResultStatus] = u"Eine Nummer erzeugt"_s;
}

// An unparsable range reads as 0. The row is created when missing, here outside any transaction.
// NumUIDList is the SUID lines joined with tabs, and the item's header is replaced by these
// values.
void TNumberService::GetDocNumSetup(TServiceStream& item, QList<TVariant>& result)
{
    const QString range = item.Values().Values(u"NumRange"_s);
    item.Values().Clear();
    EnsureRangeRow(StrToInt64Def(range, 0));
    QString counters = m_rangeTable.FieldByName(u"SUID"_s).AsString();
    TStringList lines;
    lines.SetText(counters);
    TStringList& values = item.Values();
    values.Add(u"NumRange="_s + range);
    values.Add(u"NumFormat="_s + m_rangeTable.FieldByName(u"FORMAT"_s).AsString());
    values.Add(u"NumDefFormat="_s + QString::fromUtf16(TDocNumModel::kDefaultFormat));
    values.Add(u"NumUID="_s + m_rangeTable.FieldByName(u"UID"_s).AsString());
    values.Add(u"NumUIDList="_s + lines.List().join(u'\t'));
    values.Add(u"NumLNum="_s + m_rangeTable.FieldByName(u"LNUM"_s).AsString());
    values.Add(u"SetupHash="_s + SetupHash());
    result[kResultStatus] = u"Nummernkreise geladen"_s;
}

// The header is copied before it is cleared, because all later reads use the copy.
void TNumberService::SetDocNumSetup(TServiceStream& item, QList<TVariant>& result)
{
    TStringList values = item.Values();
    item.Values().Clear();
    qint64 range = 0;
    if (!TryStrToInt64(values.Values(u"NumRange"_s), range))
        throw EADSDatabaseError(u"Invalid Args in SETDOCNUMSETUP SHeader"_s);
    TAdsTransaction transaction(m_connection);
    if (m_rangeTable.Locate(u"RANGE"_s, range))
        m_environment.retry.Run([&] { m_rangeTable.Edit(); });
    else
        m_environment.retry.Run([&] { m_rangeTable.Insert(); });
    // The hash is taken from the record now in edit or insert state. A mismatch cancels it and
    // raises, so stale settings are never posted.
    if (values.Values(u"SetupHash"_s) != SetupHash()) {
        m_rangeTable.Cancel();
        throw EADSDatabaseError(u"Vorgang abgebrochen, da die Nummern zwischenzeitlich geändert wurden."_s);
    }
    m_rangeTable.FieldByName(u"RANGE"_s).SetAsInteger(range);
    const QString format = values.Values(u"NumFormat"_s);
    const QString uid = values.Values(u"NumUID"_s);
    // An empty format or UID keeps the stored value.
    if (!format.isEmpty())
        m_rangeTable.FieldByName(u"FORMAT"_s).SetAsString(format);
    if (!uid.isEmpty()) {
        m_rangeTable.FieldByName(u"UID"_s).SetAsString(uid);
        const qint64 newYear = StrToInt64Def(values.Values(u"NewY"_s), 0);
        // Only the low 16 bits of NewY are tested. NewY=2025 adds or replaces "Y2025=<uid>" in
        // SUID, while NewY=65536 leaves SUID alone.
        if ((newYear & 0xFFFF) != 0) {
            TStringList counters;
            counters.SetText(m_rangeTable.FieldByName(u"SUID"_s).AsString());
            counters.SetValue(u"Y"_s + QString::number(newYear), uid);
            m_rangeTable.FieldByName(u"SUID"_s).SetAsString(counters.Text());
        }
    }
    m_environment.retry.Run([&] { m_rangeTable.Post(); });
    transaction.Commit();
    result[kResultStatus] = u"Nummernkreise gespeichert"_s;
}

void TNumberService::ProcessRequest(const QString& functionName, const QByteArray& itemStream,
                                    const QList<TVariant>&, QList<TVariant>& result)
{
    result = NewResultArray();
    ResultStream.clear();
    TServiceStream item;
    try {
        ReadServiceItem(itemStream, item);
        const QString folder = m_environment.MapPath(Element(item, 9));
        // OpenRangeTable compares only table names, so a table from the old folder would stay open
        // without this close.
        if (m_connection.ConnectPath() != folder)
            m_rangeTable.Close();
        ConnectTo(folder);
        const QString target = Element(item, 0);
        OpenRangeTable(folder, target);
        // Any other function name does nothing, and the item is written back as it was read.
        if (functionName == u"GETDOCNUM"_s)
            GetDocNum(item, target, result);
        else if (functionName == u"GETDOCNUMSETUP"_s)
            GetDocNumSetup(item, result);
        else if (functionName == u"SETDOCNUMSETUP"_s)
            SetDocNumSetup(item, result);
    } catch (const std::exception& error) {
        // The item is cleared so the reply carries the error but no partial data.
        result[kResultError] = m_environment.CleanError(error);
        item.Clear();
    }
    item.PackParts(TIdentity{});
    item.WritePartsToStream(ResultStream);
}

} // namespace qn
