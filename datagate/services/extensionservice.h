#pragma once

#include "datagate/services/adscustomservice.h"

namespace qn {

// "KBMMW_EXTENSIONSERVICE": "START" queues an extension program with the item's values
// "UID", "AppName", "Parameter", "Caption" and "Mutex" and answers the values as sent;
// "STATE" answers the state lines queued for "UID", one per value line, oldest first.
class TExtensionService : public TADSCustomService {
public:
    static QString ServiceName() { return QStringLiteral("KBMMW_EXTENSIONSERVICE"); }

    using TADSCustomService::TADSCustomService;

    QString GetServiceName() const override { return ServiceName(); }
    void ProcessRequest(const QString& functionName, TServiceStream item, const TMapFolder& mapFolder,
                        QList<TVariant>& result) override;
};

} // namespace qn
