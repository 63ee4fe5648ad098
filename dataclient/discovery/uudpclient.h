#pragma once

#include "dataclient/discovery/udpaduser.h"

#include <QHostAddress>
#include <QString>

#include <functional>

namespace qn {

// The one search of the process through which the address dialog finds servers. Made on
// first use, owned by the application object.
class TUUDPClient : public QObject {
    Q_OBJECT
public:
    using AnswerCallback = std::function<void(const QString& port, const QString& name, const QString& address)>;

    static TUUDPClient& Instance();

    explicit TUUDPClient(QObject* parent = nullptr);

    // Forgets the last result and searches anew on the port.
    void Start(quint16 port, const QHostAddress& target);
    void SetCallback(AnswerCallback callback) { m_callback = std::move(callback); }

    bool Found() const { return m_found; }
    QString FirstAddress() const { return m_address; }
    TUDPAdUser& Searcher() { return m_user; }

private:
    void HandleAnswer(const QString& port, const QString& name, const QString& address);

    TUDPAdUser m_user;
    QString m_address;
    bool m_found = false;
    AnswerCallback m_callback;
};

// Starts the process's search on the port with the callback as receiver; returns at once.
void FindServerByUDP(quint16 port, const QHostAddress& target, TUUDPClient::AnswerCallback callback);
// Removes the receiver; the search runs out by itself.
void CancelServerSearch();

} // namespace qn
