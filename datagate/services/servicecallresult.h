#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace qn {

// What one item of a data request gives back: the status and error texts (elements 19 and
// 20 of the service's result array), the host's description lines and the answer item as a
// container holds it (five size fields and parts; empty: five empty parts are written).
struct TServiceCallResult {
    // Unset: the item leaves the reply's text as the items before it left it.
    std::optional<QString> Status;
    std::optional<QString> Error;
    std::optional<QString> ServiceInfo;
    QByteArray AnswerItem;
    bool Refused = false; // the remote server refused the call for lack of rights
};

} // namespace qn
