#pragma once

#include "datagate/services/adscustomservice.h"
#include "datagate/services/docnumdrawer.h"

namespace qn {

// "KBMMW_NUMBERSERVICE": document numbers from the number ranges of the table "DN_" + the
// target table's name, written into rows of the target table. Errors end up in element 20.
class TNumberService : public TADSCustomService {
public:
    static QString ServiceName() { return QStringLiteral("KBMMW_NUMBERSERVICE"); }

    explicit TNumberService(const TServiceEnvironment& environment);

    QString GetServiceName() const override { return ServiceName(); }
    void ProcessRequest(const QString& functionName, TServiceStream item, const TMapFolder& mapFolder,
                        QList<TVariant>& result) override;

private:
    TDocNumDrawer m_drawer;
};

} // namespace qn
