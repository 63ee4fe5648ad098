#pragma once

#include "linehub/calls/callernamestore.h"
#include "dataclient/mwquerydef.h"
#include "dataclient/seekmwquery.h"
#include "linehub/calls/callerdb.h"

#include <QList>

#include <memory>

namespace qn {

class TIO;
class TSeekMWQuery;

// The caller-name table and the mandants' address tables through linehub's datagate
// connection: the table in its local folder, the addresses in each mandant's folder.
class TDataCallerNameStore : public ICallerNameStore {
public:
    // The caller-name table's fields in their order.
    static const QList<TMWQueryDef>& CallerNameDefinitions();
    // The fields the rebuild reads of an address table.
    static const QList<TMWQueryDef>& AddressDefinitions();

    // Lookups wait that long for each request.
    TDataCallerNameStore(TIO* io, QString tableFolder, int lookupTimeoutMs = TCallerDB::kLookupTimeoutMs);

    qint64 LastRowId() override;
    QString RecreateTable() override;
    QString RenewIfDamaged() override;
    std::vector<TAddressRow> ReadAddresses(const QString& mandantFolder, qint32 afterId, int count) override;
    QString AppendRows(const std::vector<TCallerNameRow>& rows) override;
    QString DeleteRowsUpTo(qint64 id) override;
    QString DeleteRowsAbove(qint64 id) override;
    std::optional<TCallerHit> Lookup(const QString& digits) override;

private:
    // A query on the caller-name table, checked (and created) by datagate as it opens.
    std::unique_ptr<TSeekMWQuery> OpenCallerNames(int timeoutMs = TSeekMWQuery::kDefaultTimeoutMs) const;
    QString DeleteRows(const QString& condition);

    TIO* m_io;
    QString m_folder;
    int m_lookupTimeoutMs;
};

} // namespace qn
