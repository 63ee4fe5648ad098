#pragma once

#include "datagate/services/adscustomservice.h"

namespace qn {

// "KBMMW_CREATETABLESERVICE": makes sure a table exists in the structure the caller sends
// in part 3; the function name carries the caller's rights. Errors end up in element 20.
class TCreateTableService : public TADSCustomService {
public:
    static QString ServiceName() { return QStringLiteral("KBMMW_CREATETABLESERVICE"); }

    using TADSCustomService::TADSCustomService;

    QString GetServiceName() const override { return ServiceName(); }
    void ProcessRequest(const QString& functionName, TServiceStream item, const TMapFolder& mapFolder,
                        QList<TVariant>& result) override;
};

} // namespace qn
