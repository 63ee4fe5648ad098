#pragma once

#include "ipc/streamstorage.h"

#include <QString>

namespace qn {

// datagate's status record: what most of its replies and every pushed status carry.
struct TInfoData {
    QString Status;
    QString Error;
    bool AuthException = false;
    QString ConnData;
    qint32 TCPIPError = 0;
    QString TCPIPStatus;
    qint32 TCPIPRECONNCOUNT = 0;
    qint32 TCPIPRECONNNUMBER = 0;
    bool Connected = false;
    QString ServiceInfo;

    friend bool operator==(const TInfoData&, const TInfoData&) = default;
};

// Writes "Command" and the record's values in their fixed order.
void WriteInfoData(TStreamStorage& store, qint32 command, const TInfoData& info);
// Returns "Command" and fills the record; a missing store gives 0 and leaves it unchanged.
qint32 ReadInfoData(const TStreamStorage* store, TInfoData& info);

} // namespace qn
