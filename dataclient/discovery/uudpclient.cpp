/*
 * Wraps one process-wide TUDPAdUser. Each answer stores its sender as the address, sets the found
 * flag and goes to the current callback. FindServerByUDP replaces the callback and restarts the
 * search, while CancelServerSearch only drops the callback.
 */
#include "dataclient/discovery/uudpclient.h"

#include <QCoreApplication>
#include <QPointer>

namespace qn {

TUUDPClient& TUUDPClient::Instance()
{
    // QPointer turns null if the application object deletes the instance, so a later call makes a
    // new one.
    static QPointer<TUUDPClient> instance;
    if (!instance)
        instance = new TUUDPClient(QCoreApplication::instance());
    return *instance;
}

TUUDPClient::TUUDPClient(QObject* parent)
    : QObject(parent)
    , m_user(this)
{
    connect(&m_user, &TUDPAdUser::answerReceived, this, &TUUDPClient::HandleAnswer);
}

void TUUDPClient::Start(quint16 port, const QHostAddress& target)
{
    m_found = false;
    m_address.clear();
    m_user.Stop();
    m_user.SetPort(port);
    m_user.SetTarget(target);
    m_user.Start();
}

void TUUDPClient::HandleAnswer(const QString& port, const QString& name, const QString& address)
{
    m_address = address;
    m_found = true;
    if (m_callback)
        m_callback(port, name, address);
}

void FindServerByUDP(quint16 port, const QHostAddress& target, TUUDPClient::AnswerCallback callback)
{
    TUUDPClient& client = TUUDPClient::Instance();
    client.SetCallback(std::move(callback));
    client.Start(port, target);
}

void CancelServerSearch()
{
    TUUDPClient::Instance().SetCallback({});
}

} // namespace qn
