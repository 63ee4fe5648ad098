#pragma once

#include "ipc/hubprotocol.h"
#include "ipc/streamstorage.h"

namespace qn::test {

// A call's notification as linehub broadcasts it; the word that only makes journals read their
// calls again (no row, no message type) is none.
inline bool IsCallNotification(const TStreamStorage& data)
{
    return data.ReadInteger(hub::value::Dest) == hub::kDestCallNotification && data.Exists(hub::value::MessageTyp);
}

} // namespace qn::test
