#pragma once

#include "datagate/adscustomservice.h"

namespace qn {

class TPageQuerys;

// "KBMMW_SQLSERVICE": saves, deletes and loads message rows, runs SQL statements and hands
// page requests to the shared paged cursors.
class TQueryService : public TADSCustomService {
public:
    static constexpr const char16_t* kServiceName = u"KBMMW_SQLSERVICE";

    TQueryService(const TServiceEnvironment& environment, TPageQuerys& pageQuerys);

    QString GetServiceName() const override { return QString::fromUtf16(kServiceName); }
    void ProcessRequest(const QString& functionName, const QByteArray& itemStream,
                        const QList<TVariant>& values, QList<TVariant>& result) override;

private:
    void OpenTable(const QString& name);
    void SaveMessage(class TServiceStream& item, QList<TVariant>& result);
    void DeleteMessage(class TServiceStream& item, QList<TVariant>& result);

    TPageQuerys& m_pageQuerys;
};

} // namespace qn
