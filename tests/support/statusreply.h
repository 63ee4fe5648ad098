#pragma once

#include "dataclient/io.h"
#include "ipc/infodata.h"

#include <functional>

namespace qn::test {

// Hands the connection a status message as its datagate sends it: the command and the status
// record that fill sets up.
inline void StatusReply(TIO& io, qint32 command, const std::function<void(TInfoData&)>& fill = {})
{
    TInfoData info;
    if (fill)
        fill(info);
    TStreamStorage store;
    WriteInfoData(store, command, info);
    io.HandleControlReply(store);
}

} // namespace qn::test
