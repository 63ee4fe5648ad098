/*
 * Stores a TInfoData status record in a TStreamStorage under the datagate value names, together
 * with a command number, and reads it back. WriteInfoData writes the command and then each field.
 * ReadInfoData fills the record field by field and returns the command it finds.
 */
#include "ipc/infodata.h"

#include "ipc/datagateprotocol.h"

namespace qn {

using namespace datagate::value;

void WriteInfoData(TStreamStorage& store, qint32 command, const TInfoData& info)
{
    store.WriteInteger(Command, command);
    store.WriteString(Status, info.Status);
    store.WriteString(Error, info.Error);
    store.WriteString(ConnData, info.ConnData);
    store.WriteInteger(TCPIPError, info.TCPIPError);
    store.WriteString(TCPIPStatus, info.TCPIPStatus);
    store.WriteInteger(TCPIPRECONNCOUNT, info.TCPIPRECONNCOUNT);
    store.WriteInteger(TCPIPRECONNNUMBER, info.TCPIPRECONNNUMBER);
    store.WriteBoolean(Connected, info.Connected);
    store.WriteBoolean(AuthException, info.AuthException);
    store.WriteString(ServiceInfo, info.ServiceInfo);
}

qint32 ReadInfoData(const TStreamStorage* store, TInfoData& info)
{
    // A null store returns 0 before any field is assigned, so the caller's record keeps all its
    // previous values.
    if (!store)
        return 0;
    info.Status = store->ReadString(Status);
    info.Error = store->ReadString(Error);
    info.ConnData = store->ReadString(ConnData);
    info.TCPIPError = store->ReadInteger(TCPIPError);
    info.TCPIPStatus = store->ReadString(TCPIPStatus);
    info.TCPIPRECONNCOUNT = store->ReadInteger(TCPIPRECONNCOUNT);
    info.TCPIPRECONNNUMBER = store->ReadInteger(TCPIPRECONNNUMBER);
    info.Connected = store->ReadBoolean(Connected);
    info.AuthException = store->ReadBoolean(AuthException);
    info.ServiceInfo = store->ReadString(ServiceInfo);
    return store->ReadInteger(Command);
}

} // namespace qn
