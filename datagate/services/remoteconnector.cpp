/*
 * Implements the connector for a machine without an application server. Connect always fails with
 * a German reason that names the requested host and port, and both call methods return a result
 * whose Error holds the fixed unavailable text.
 */
#include "datagate/services/remoteconnector.h"

namespace qn {

bool TNoRemoteConnector::Connect(const TRemoteSettings& settings, QString* errorText)
{
    if (errorText)
        *errorText = QStringLiteral("Kein Anwendungsserver verfügbar (") + settings.host + u':' + settings.port
            + QStringLiteral("); nur der Dateimodus wird unterstützt.");
    return false;
}

QString TNoRemoteConnector::UnavailableText()
{
    return QStringLiteral("Kein Anwendungsserver verfügbar; nur der Dateimodus wird unterstützt.");
}

TServiceCallResult TNoRemoteConnector::ExecuteServiceCall(const TServiceStream&, const QByteArray&, const TIdentity&)
{
    TServiceCallResult result;
    result.Error = UnavailableText();
    return result;
}

TServiceCallResult TNoRemoteConnector::ExecuteFileRequest(int, const TServiceStream&, qint32, const TIdentity&)
{
    // Delegates so that both calls report the same text. Its own arguments are never looked at.
    return ExecuteServiceCall({}, {}, {});
}

} // namespace qn
