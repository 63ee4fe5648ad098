#pragma once

#include "datagate/services/servicecallresult.h"
#include "wire/servicestream.h"

namespace qn {

// Runs the service calls of direct file mode: one unpacked call item in, its answer out. The
// local services plug in here.
class IServiceHost {
public:
    virtual ~IServiceHost() = default;
    virtual TServiceCallResult Execute(const TServiceStream& item) = 0;
};

// The host while no service is registered: every call names an unknown service and says so.
class TNoServiceHost : public IServiceHost {
public:
    TServiceCallResult Execute(const TServiceStream& item) override;
};

// The error text of a call to a service nobody serves.
QString UnknownServiceText(const QString& serviceName);

} // namespace qn
