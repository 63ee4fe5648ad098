/*
 * Runs a call item on the local server and copies the status and error texts out of its result
 * array into the reply.
 */
#include "datagate/services/alsqueryoperation.h"

#include "datagate/services/serviceenvironment.h"
#include "wire/internalmessage.h"

namespace qn {

TServiceCallResult TALSQueryOperation::Execute(const TServiceStream& item)
{
    TServiceCallResult answer;
    const TInternalMessage& message = item.Message();
    TLocalServiceRequestResult result;
    try {
        m_server.Request(item, result);
        answer.Status = result.result.value(kResultStatus).ToString();
        answer.Error = result.result.value(kResultError).ToString();
        // An unknown service would otherwise look like a call that went well.
        if (!result.instance && !TServiceRegistry::FindServiceClass(message.ServiceName))
            answer.Error = UnknownServiceText(message.ServiceName);
    } catch (const std::exception& error) {
        // Any failure of the request becomes the cleaned error text; info and answer item are
        // still copied from whatever the result held by then.
        answer.Error = TServiceEnvironment::CleanError(error);
    }
    answer.ServiceInfo = result.info;
    answer.AnswerItem = result.answerItem;
    return answer;
}

} // namespace qn
