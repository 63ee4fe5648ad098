#pragma once

#include "datagate/adscustomservice.h"

namespace qn {

class TServiceStream;

// "KBMMW_SQLSERVICE": deletes message rows and runs SQL statements. Errors end up in
// element 20, never raised.
class TQueryService : public TADSCustomService {
public:
    static QString ServiceName() { return QStringLiteral("KBMMW_SQLSERVICE"); }

    explicit TQueryService(const TServiceEnvironment& environment);

    QString GetServiceName() const override { return ServiceName(); }
    void ProcessRequest(const QString& functionName, const QByteArray& itemStream,
                        const QList<TVariant>& values, QList<TVariant>& result) override;

private:
    void ExecuteSQLFunction(const QString& functionName, TServiceStream& item, QList<TVariant>& result);
    void OpenTable(const QString& name);
    void DeleteMessage(TServiceStream& item, QList<TVariant>& result);
};

} // namespace qn
