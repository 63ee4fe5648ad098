/*
 * Draws a document number inside one transaction: the range row is found or inserted, locked and
 * edited, its next number formatted from FORMAT, UID and the counter lines, then written into the
 * target rows before the range row is posted. TLockedRows releases the record locks when its scope
 * ends. On any std::exception, pending edits are cancelled, the transaction stays uncommitted and
 * the number comes back empty.
 */
#include "datagate/services/docnumdrawer.h"

#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsdatabaseerror.h"
#include "datagate/services/createdataset.h"
#include "datagate/services/docnummodel.h"
#include "foundation/files/stringlist.h"

#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

// Releases the record locks taken for one number, whatever happens.
class TLockedRows {
public:
    explicit TLockedRows(const TRetryPolicy& retry) : m_retry(retry) {}
    // Finds each row by its ID again, since the cursor may have moved; an engine error while
    // releasing is swallowed so it does not leave the destructor.
    ~TLockedRows()
    {
        for (auto& [table, id] : m_rows) {
            try {
                if (table->Locate(u"ID"_s, id))
                    table->UnlockRecord();
            } catch (const EADSDatabaseError&) {
            }
        }
    }
    void Lock(TAdsTable& table)
    {
        RunRetried(m_retry, [&] { table.LockRecord(); });
        // Only a row whose lock succeeded is remembered, by its ID, for release.
        m_rows.emplace_back(&table, table.FieldByName(u"ID"_s).AsInteger());
    }

private:
    const TRetryPolicy& m_retry;
    std::vector<std::pair<TAdsTable*, qint64>> m_rows;
};

// The range table: one row per range with its format, running number, last number and
// counter lines.
TStructList RangeStructure()
{
    TStructList structure;
    structure << TStruct{u"ID"_s, ftAutoInc, 0, 2, 0} << TStruct{u"RANGE"_s, ftInteger, 0, 1, 0}
              << TStruct{u"UID"_s, ftInteger, 0, 1, 0} << TStruct{u"FORMAT"_s, ftString, 0, 0, 100}
              << TStruct{u"LNUM"_s, ftString, 0, 1, 100} << TStruct{u"SUID"_s, ftMemo, 0, 0, 0};
    return structure;
}

} // namespace

TDocNumDrawer::TDocNumDrawer(TAdsConnection& connection, TRetryPolicy retry)
    : m_connection(connection), m_retry(std::move(retry)), m_rangeTable(&connection), m_targetTable(&connection)
{
}

void TDocNumDrawer::Open(const QString& targetTable)
{
    OpenRangeTable(targetTable);
    OpenTargetTable(targetTable);
}

void TDocNumDrawer::OpenRangeTable(const QString& targetTable)
{
    const QString rangeName = u"DN_"_s + targetTable;
    // The same open range table is not reopened, so repeated calls keep its cursor.
    if (m_rangeTable.Active() && m_rangeTable.TableName() == rangeName)
        return;
    m_rangeTable.Close();
    m_rangeTable.SetTableName(rangeName);
    m_connection.Connect();
    if (!m_rangeTable.Exists()) {
        // Made in one transaction: when another caller makes it at the same moment, one
        // of both finds it there.
        TCreateDataset creator;
        // Only crFailed is an error; any other result goes on to open the table.
        if (creator.CreateTable(RangeStructure(), m_connection.ConnectPath(), {}, rangeName)
            == TCreateDataset::crFailed)
            throw EADSDatabaseError(creator.LastError);
    }
    m_rangeTable.Open();
}

void TDocNumDrawer::OpenTargetTable(const QString& targetTable)
{
    // An unknown table name makes Open throw, which DocNumCall reports before any range table is
    // made.
    if (m_targetTable.Active() && m_targetTable.TableName() == targetTable)
        return;
    m_targetTable.Close();
    m_targetTable.SetTableName(targetTable);
    m_targetTable.Open();
}

void TDocNumDrawer::Close()
{
    m_rangeTable.Close();
    m_targetTable.Close();
}

void TDocNumDrawer::EnsureRangeRow(qint64 range)
{
    // Callers rely on the cursor standing on the range's row when this returns.
    if (m_rangeTable.Locate(u"RANGE"_s, range))
        return;
    RunRetried(m_retry, [&] { m_rangeTable.Insert(); });
    m_rangeTable.FieldByName(u"FORMAT"_s).SetAsString(QString::fromUtf16(TDocNumModel::kDefaultFormat));
    m_rangeTable.FieldByName(u"RANGE"_s).SetAsInteger(range);
    // A new range starts at running number 1, so its first drawn number is 2.
    m_rangeTable.FieldByName(u"UID"_s).SetAsInteger(1);
    RunRetried(m_retry, [&] { m_rangeTable.Post(); });
}

QString TDocNumDrawer::NextNumber(const QString& date)
{
    TStringList counters;
    counters.SetText(m_rangeTable.FieldByName(u"SUID"_s).AsString());
    // FormatDocNumber moves running and the counter lines on; both are written back along with the
    // number as LNUM, e.g. UID 1 gives 00002 and stores UID 2. The range row must be in Edit here.
    qint64 running = m_rangeTable.FieldByName(u"UID"_s).AsInteger();
    const QString number =
        TDocNumModel::FormatDocNumber(m_rangeTable.FieldByName(u"FORMAT"_s).AsString(), date, counters, running);
    m_rangeTable.FieldByName(u"LNUM"_s).SetAsString(number);
    m_rangeTable.FieldByName(u"UID"_s).SetAsInteger(running);
    m_rangeTable.FieldByName(u"SUID"_s).SetAsString(counters.Text());
    return number;
}

QString TDocNumDrawer::Draw(qint64 range, const QString& date, const QString& fieldName, qint64 targetId,
                            const QStringList& orgRecords)
{
    QString number;
    try {
        TAdsTransaction transaction(m_connection);
        {
            TLockedRows locks(m_retry);
            EnsureRangeRow(range);
            // Locking the range row makes drawers on any connection take their turns here.
            locks.Lock(m_rangeTable);
            // The single target row is locked only when no orgRecords were given and the row
            // exists; a missing row, e.g. targetId 99, still gets a number drawn but nothing
            // written.
            const bool single = orgRecords.isEmpty() && m_targetTable.Locate(u"ID"_s, targetId);
            if (single)
                locks.Lock(m_targetTable);
            RunRetried(m_retry, [&] { m_rangeTable.Edit(); });
            number = NextNumber(date);
            const QStringList targets = single ? QStringList{QString::number(targetId)} : orgRecords;
            for (const QString& id : targets) {
                if (!m_targetTable.Locate(u"ID"_s, id))
                    continue;
                RunRetried(m_retry, [&] { m_targetTable.Edit(); });
                m_targetTable.FieldByName(fieldName).SetAsString(number);
                RunRetried(m_retry, [&] { m_targetTable.Post(); });
            }
            // The range row is posted last, after every target write, so a failing write such as
            // an unknown field name cancels the range move too.
            RunRetried(m_retry, [&] { m_rangeTable.Post(); });
        }
        transaction.Commit();
    } catch (const std::exception&) {
        for (TAdsTable* table : {&m_rangeTable, &m_targetTable}) {
            if (table->State() == TAdsDataSet::TState::Edit || table->State() == TAdsDataSet::TState::Insert)
                table->Cancel();
        }
        number.clear();
    }
    return number;
}

} // namespace qn
