#pragma once

#include "datagate/adscustomservice.h"

namespace qn {

class TServiceStream;

// "KBMMW_NUMBERSERVICE": document numbers from the number ranges of the table "DN_" + the
// target table's name, written into rows of the target table.
class TNumberService : public TADSCustomService {
public:
    static constexpr const char16_t* kServiceName = u"KBMMW_NUMBERSERVICE";

    explicit TNumberService(const TServiceEnvironment& environment);

    QString GetServiceName() const override { return QString::fromUtf16(kServiceName); }
    void ProcessRequest(const QString& functionName, const QByteArray& itemStream,
                        const QList<TVariant>& values, QList<TVariant>& result) override;

private:
    void OpenRangeTable(const QString& folder, const QString& target);
    void OpenTargetTable(const QString& target);
    void EnsureRangeRow(qint64 range);
    QString DrawNumber(const QString& date);
    QString SetupHash();
    void GetDocNum(TServiceStream& item, const QString& target, QList<TVariant>& result);
    void GetDocNumSetup(TServiceStream& item, QList<TVariant>& result);
    void SetDocNumSetup(TServiceStream& item, QList<TVariant>& result);

    TAdsTable m_rangeTable;
};

} // namespace qn
