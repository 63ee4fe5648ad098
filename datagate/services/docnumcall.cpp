/*
 * Answers the number service calls of one item. DocNumCall moves the connection to the item's
 * mapped folder, opens the drawer's tables for the target table and dispatches on the function
 * name. GETDOCNUMSETUP hands out a hash of the range row's FORMAT, UID and SUID. SETDOCNUMSETUP
 * compares that hash inside a transaction before writing, so settings changed by a draw in between
 * are refused. Errors become text in the result array, and the packed item is written to the
 * answer in every case.
 */
#include "datagate/services/docnumcall.h"

#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsdatabaseerror.h"
#include "datagate/services/docnumdrawer.h"
#include "datagate/services/docnummodel.h"
#include "datagate/services/serviceenvironment.h"
#include "datagate/services/serviceitemtext.h"
#include "foundation/text/numbertext.h"
#include "foundation/files/stringlist.h"
#include "foundation/text/win1252.h"
#include "wire/internalmessage.h"
#include "wire/md5hex.h"
#include "wire/servicestream.h"


using namespace Qt::StringLiterals;

namespace qn {
namespace {

// Hashes the range table's current row, so the cursor must already stand on the range's row.
QString RowHash(TAdsTable& ranges)
{
    return DocNumSetupHash(ranges.FieldByName(u"FORMAT"_s).AsString(), ranges.FieldByName(u"UID"_s).AsString(),
                           ranges.FieldByName(u"SUID"_s).AsString());
}

void GetDocNum(TDocNumDrawer& drawer, TServiceStream& item, const QString& target, QList<TVariant>& result)
{
    const TStringList values = item.Values();
    TStringList orgRecords;
    orgRecords.SetCommaText(values.Values(u"WriteOrgRecords"_s));
    // Cleared so the answer carries only NumAutoInc, which names the target row ID on input and
    // holds the drawn number on output; the request lives on in the copy above.
    item.Values().Clear();
    // A missing or non-numeric range or row ID becomes 0; with an empty WriteOrgRecords list only
    // that one row is written.
    const QString number = drawer.Draw(StrToInt64Def(values.Values(u"NumRange"_s), 0), values.Values(u"NumDate"_s),
                                       values.Values(u"NumFieldName"_s),
                                       StrToInt64Def(values.Values(u"NumAutoInc"_s), 0), orgRecords.List());
    item.Values().SetValue(u"NumAutoInc"_s, number);
    if (number.isEmpty())
        result[kResultError] = QString(u"Nummer verweigert ["_s + target + u']');
    else
        result[kResultStatus] = u"Eine Nummer erzeugt"_s;
}

void GetDocNumSetup(TDocNumDrawer& drawer, TServiceStream& item, QList<TVariant>& result)
{
    const QString range = item.Values().Values(u"NumRange"_s);
    item.Values().Clear();
    // Inserts the default row when the range is new, so a first read already shows the default
    // format and running number 1; afterwards the cursor stands on the row read below.
    drawer.EnsureRangeRow(StrToInt64Def(range, 0));
    TAdsTable& ranges = drawer.RangeTable();
    TStringList& values = item.Values();
    values.Add(u"NumRange="_s + range);
    values.Add(u"NumFormat="_s + ranges.FieldByName(u"FORMAT"_s).AsString());
    values.Add(u"NumDefFormat="_s + QString::fromUtf16(TDocNumModel::kDefaultFormat));
    values.Add(u"NumUID="_s + ranges.FieldByName(u"UID"_s).AsString());
    values.Add(u"NumUIDList="_s + ranges.FieldByName(u"SUID"_s).AsLines().join(u'\t'));
    values.Add(u"NumLNum="_s + ranges.FieldByName(u"LNUM"_s).AsString());
    values.Add(u"SetupHash="_s + RowHash(ranges));
    result[kResultStatus] = u"Nummernkreise geladen"_s;
}

void SetDocNumSetup(TDocNumDrawer& drawer, TAdsConnection& connection, const TRetryPolicy& retry,
                    TServiceStream& item, QList<TVariant>& result)
{
    const TStringList values = item.Values();
    item.Values().Clear();
    qint64 range = 0;
    // A bad range is refused before any transaction or edit starts.
    if (!TryStrToInt64(values.Values(u"NumRange"_s), range))
        throw EADSDatabaseError(u"Invalid Args in SETDOCNUMSETUP SHeader"_s);
    TAdsTable& ranges = drawer.RangeTable();
    // The hash check and the write are one transaction: no number can be drawn between them.
    TAdsTransaction transaction(connection);
    try {
        if (ranges.Locate(u"RANGE"_s, range))
            RunRetried(retry, [&] { ranges.Edit(); });
        else
            RunRetried(retry, [&] { ranges.Insert(); });
        // A number drawn since the read moved UID and the counter lines, so the hash differs and
        // the write is refused.
        if (values.Values(u"SetupHash"_s) != RowHash(ranges))
            throw EADSDatabaseError(u"Vorgang abgebrochen, da die Nummern zwischenzeitlich geändert wurden."_s);
        // Always set, as an inserted row has no range yet; an empty NumFormat or NumUID leaves
        // that field as it was.
        ranges.FieldByName(u"RANGE"_s).SetAsInteger(range);
        const QString format = values.Values(u"NumFormat"_s);
        const QString uid = values.Values(u"NumUID"_s);
        if (!format.isEmpty())
            ranges.FieldByName(u"FORMAT"_s).SetAsString(format);
        if (!uid.isEmpty()) {
            ranges.FieldByName(u"UID"_s).SetAsString(uid);
            const qint64 newYear = StrToInt64Def(values.Values(u"NewY"_s), 0);
            // Only a NewY with non-zero low 16 bits stores the running number as that year's
            // counter line, e.g. NewY=2025 with NumUID=1233 gives "Y2025=1233".
            if ((newYear & 0xFFFF) != 0) {
                TStringList counters(ranges.FieldByName(u"SUID"_s).AsLines());
                counters.SetValue(u"Y"_s + QString::number(newYear), uid);
                ranges.FieldByName(u"SUID"_s).SetAsLines(counters.List());
            }
        }
        RunRetried(retry, [&] { ranges.Post(); });
        transaction.Commit();
    } catch (...) {
        // Any failure, including the integer field refusing a NumUID text, drops the pending row
        // change and leaves the transaction uncommitted before the error goes on to DocNumCall.
        if (ranges.State() == TAdsDataSet::TState::Edit || ranges.State() == TAdsDataSet::TState::Insert)
            ranges.Cancel();
        throw;
    }
    result[kResultStatus] = u"Nummernkreise gespeichert"_s;
}

} // namespace

QString DocNumSetupHash(const QString& format, const QString& runningNumber, const QString& counters)
{
    return MD5Hex(format + runningNumber + counters);
}

void DocNumCall(TDocNumDrawer& drawer, TAdsConnection& connection, const QString& functionName, TServiceStream item,
                const TMapFolder& mapFolder, const TRetryPolicy& retry, QList<TVariant>& result, QByteArray& answer)
{
    result = NewResultArray();
    answer.clear();
    try {
        const QString folder = mapFolder(ItemElement(item, 9));
        // The drawer's tables are closed before the connection moves, as they are bound to it; an
        // open connection on the same folder is kept.
        if (!connection.IsConnected() || connection.ConnectPath() != folder) {
            drawer.Close();
            connection.Disconnect();
            connection.SetConnectPath(folder);
            connection.Connect();
        }
        const QString target = ItemElement(item, 0);
        if (target.trimmed().isEmpty())
            throw EADSDatabaseError(u"Keine Tabelle angegeben"_s);
        // An unknown target table is refused before its range table is made.
        if (functionName == u"GETDOCNUM"_s)
            drawer.OpenTargetTable(target);
        // Any function name other than the three below still opens the tables but leaves the
        // result without status or error.
        drawer.OpenRangeTable(target);
        if (functionName == u"GETDOCNUM"_s)
            GetDocNum(drawer, item, target, result);
        else if (functionName == u"GETDOCNUMSETUP"_s)
            GetDocNumSetup(drawer, item, result);
        else if (functionName == u"SETDOCNUMSETUP"_s)
            SetDocNumSetup(drawer, connection, retry, item, result);
    } catch (const std::exception& error) {
        // The item's values are cleared, so the answer carries no values next to the error text.
        result[kResultError] = TServiceEnvironment::CleanError(error);
        item.Clear();
    }
    item.PackParts(TIdentity{});
    item.WritePartsToStream(answer);
}

} // namespace qn
