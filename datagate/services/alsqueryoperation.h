#pragma once

#include "datagate/services/localservicehost.h"
#include "datagate/services/servicehost.h"

namespace qn {

// The bridge from datagate's requests to the local services: runs a call item on the local
// server and turns its result array into the reply's texts and answer item. Errors become
// the Error text; nothing is raised.
class TALSQueryOperation : public IServiceHost {
public:
    explicit TALSQueryOperation(TLocalServiceHost& server) : m_server(server) {}

    TServiceCallResult Execute(const TServiceStream& item) override;

private:
    TLocalServiceHost& m_server;
};

} // namespace qn
