#pragma once

#include "ipc/infodata.h"
#include "ipc/messagedata.h"
#include "wire/servicestreamstorage.h"

#include <memory>
#include <optional>

namespace qn {

class TIO;

// What a request gives back: the answer container (none before an answer) and its status
// record; three texts for the query classes.
struct TQueryResult {
    QString Text1, Text2, Text3;
    std::unique_ptr<TServiceStreamStorage> Answer;
    TInfoData Info;
};

// One data request to the connection's datagate: a container of items, sent on "_D"
// synchronously or through the connection's task pool.
// Mode: 0 follows the connection, 1 runs in direct file mode, 2 does not.
class TLoader {
public:
    explicit TLoader(TIO& io, quint8 mode = 0);
    virtual ~TLoader();

    TServiceStream& AddRequest() { return m_request.AddItem(); }
    TServiceStreamStorage& Request() { return m_request; }
    quint8 Mode() const { return m_mode; }
    qint32 Number() const { return m_number; }
    TIO& IO() { return m_io; }

    // Sends with 5000 ms into Result(); true when an answer came.
    bool Execute();
    // Numbers the loader when needed, sends it through the pool and returns the number.
    // keepAlive: an unanswered request marks the datagate as lost.
    qint32 PostRequest(bool noAnswer, bool keepAlive = false);
    TQueryResult& Result() { return m_result; }

private:
    TIO& m_io;
    quint8 m_mode;
    qint32 m_number = 0;
    TServiceStreamStorage m_request;
    TQueryResult m_result;
};

// The message of a loader: "Request" (the container), "DirectFileMode" and the id. A
// container over the size limit gives no message but the error text.
std::optional<IMessageData> BuildDataMessage(TLoader& loader, qint32 id, QString& error);
// Sends synchronously; without an answer the result stays empty (no items, empty record).
// A damaged answer keeps the items read before the damage; its text goes to the last-error
// list. True when an answer came. A request that cannot be sent (over the size limit) is
// no answer, with its error text in the result's record and in the last-error list.
bool ExecuteSync(TLoader& loader, int timeoutMs, TQueryResult& result);
// The answer container and status record of a reply, as ExecuteSync reads them.
void ReadAnswer(const IMessageData& reply, TQueryResult& result);
// A request that cannot be sent leaves its error text in the last-error list.
void ExecuteAsync(TLoader& loader, bool noAnswer, bool keepAlive = false);
// Why a request got no answer: the text ExecuteSync left, else the fallback.
QString NoAnswerText(const TQueryResult& result, const QString& fallback);
// One status-service item ("KBMMW_STATUSSERVICE", function "STATUSSERVICE").
void FillStatusRequest(TLoader& loader, const TIdentity& identity);

} // namespace qn
