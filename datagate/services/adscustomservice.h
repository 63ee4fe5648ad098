#pragma once

#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsquery.h"
#include "datagate/engine/adstable.h"
#include "datagate/services/serviceenvironment.h"

#include "wire/servicestream.h"
#include "wire/variant.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace qn {

// Base of the local services: each instance owns a connection with a query and a table on
// it, and leaves the answer item's bytes in its result stream after a call.
class TADSCustomService {
public:
    explicit TADSCustomService(const TServiceEnvironment& environment);
    virtual ~TADSCustomService();
    TADSCustomService(const TADSCustomService&) = delete;
    TADSCustomService& operator=(const TADSCustomService&) = delete;

    virtual QString GetServiceName() const = 0;
    // item: the call item unpacked, the instance's own copy; mapFolder: the folder of a protocol
    // path as the call sees it; result: the 21-element result array.
    virtual void ProcessRequest(const QString& functionName, TServiceStream item, const TMapFolder& mapFolder,
                                QList<TVariant>& result) = 0;

    QByteArray ResultStream; // the answer item as a container holds it
    QString Key;
    bool Busy = false;
    QString Description;

protected:
    // Points the connection at the folder unless it is connected there already, in that mode,
    // to the file that is there now.
    void ConnectTo(const QString& folder, bool readOnly = false);
    void Disconnect();

    const TServiceEnvironment& m_environment;
    TAdsConnection m_connection;
    TAdsQuery m_query;
    TAdsTable m_table;
};

} // namespace qn
