#pragma once

#include "datagate/services/adscustomservice.h"

namespace qn {

class TPageQuerys;
class TServiceStream;

// "KBMMW_SQLSERVICE": saves, deletes and loads message rows, runs SQL statements and hands
// page requests to the shared paged cursors. Errors end up in element 20, never raised.
class TQueryService : public TADSCustomService {
public:
    static QString ServiceName() { return QStringLiteral("KBMMW_SQLSERVICE"); }

    TQueryService(const TServiceEnvironment& environment, TPageQuerys& pageQuerys);

    QString GetServiceName() const override { return ServiceName(); }
    void ProcessRequest(const QString& functionName, TServiceStream item, const TMapFolder& mapFolder,
                        QList<TVariant>& result) override;

private:
    void ExecuteSQLFunction(const QString& functionName, TServiceStream& item, const TMapFolder& mapFolder,
                            QList<TVariant>& result);
    void OpenTable(const QString& name);
    void SaveMessage(TServiceStream& item, QList<TVariant>& result);
    void DeleteMessage(TServiceStream& item, QList<TVariant>& result);
    void LoadMessage(TServiceStream& item, QList<TVariant>& result);

    TPageQuerys& m_pageQuerys;
};

} // namespace qn
