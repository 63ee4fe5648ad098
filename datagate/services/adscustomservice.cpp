/*
 * Keeps one connection per service instance open between calls and reopens it only when the
 * folder, the mode or the file behind it changed.
 */
#include "datagate/services/adscustomservice.h"

namespace qn {

TADSCustomService::TADSCustomService(const TServiceEnvironment& environment)
    : m_environment(environment), m_query(&m_connection), m_table(&m_connection)
{
}

TADSCustomService::~TADSCustomService()
{
    // The query and table are closed before the connection they point to is torn down.
    m_query.Close();
    m_table.Close();
}

void TADSCustomService::ConnectTo(const QString& folder, bool readOnly)
{
    if (m_connection.IsConnected() && m_connection.ConnectPath() == folder && m_connection.ReadOnly() == readOnly
        && !m_connection.FileMoved())
        return;
    Disconnect();
    m_connection.SetConnectPath(folder);
    m_connection.SetReadOnly(readOnly);
    m_connection.Connect();
}

void TADSCustomService::Disconnect()
{
    m_query.Close();
    m_table.Close();
    m_connection.Disconnect();
}

} // namespace qn
