#pragma once

#include "datagate/adscustomservice.h"

namespace qn {

// "KBMMW_CREATETABLESERVICE": makes sure a table exists in the structure the caller sends
// in part 3; the function name carries the caller's rights.
class TCreateTableService : public TADSCustomService {
public:
    static constexpr const char16_t* kServiceName = u"KBMMW_CREATETABLESERVICE";

    using TADSCustomService::TADSCustomService;

    QString GetServiceName() const override { return QString::fromUtf16(kServiceName); }
    void ProcessRequest(const QString& functionName, const QByteArray& itemStream,
                        const QList<TVariant>& values, QList<TVariant>& result) override;

    // The structure file of a table: folder + name with "\" and "/" as "Slash" and ":" as
    // "Drive", + ".txt".
    static QString StructureFileName(const QString& folder, const QString& name);
};

} // namespace qn
