#pragma once

#include "linehub/callernamestore.h"
#include "transport/mwquerydef.h"

#include <QList>

namespace qn {

class TIO;

// The caller-name table and the mandants' address tables through linehub's datagate
// connection: the table in its local folder, the addresses in each mandant's folder.
class TDataCallerNameStore : public ICallerNameStore {
public:
    // The caller-name table's fields in their order.
    static const QList<TMWQueryDef>& CallerNameDefinitions();
    // The fields the rebuild reads of an address table.
    static const QList<TMWQueryDef>& AddressDefinitions();

    TDataCallerNameStore(TIO* io, QString tableFolder);

    QString RecreateTable() override;
    std::vector<TAddressRow> ReadAddresses(const QString& mandantFolder) override;
    QString AppendRows(const std::vector<TCallerNameRow>& rows) override;
    std::optional<TCallerHit> Lookup(const QString& digits) override;

private:
    TIO* m_io;
    QString m_folder;
};

} // namespace qn
