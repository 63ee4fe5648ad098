#pragma once

#include "linehub/lines/calleventdata.h"

#include <QObject>
#include <QStringList>

#include <functional>

namespace qn {

class IClientBroadcaster;
class TCallMonitor;
class TTelephoneLines;

// Chooses where inbound calls come from: the router's call monitor when it is switched on
// and connected, else the incoming telephone line. Every router event goes to the clients
// raw; a RING for one of the own numbers becomes an inbound call.
class TInboundSource : public QObject {
    Q_OBJECT
public:
    // A router call: the caller's number and the own number called.
    using TRingHandler = std::function<void(const QString& remoteNumber, const QString& localNumber)>;

    TInboundSource(TCallMonitor& monitor, TTelephoneLines& lines, IClientBroadcaster& clients,
                   QObject* parent = nullptr);

    void SetRingHandler(TRingHandler handler) { m_ringHandler = std::move(handler); }
    // The own numbers to take calls for; empty takes every number.
    void SetOwnNumbers(const QStringList& numbers) { m_ownNumbers = numbers; }

    // With the router on: connect to it, and leave the line's calls aside for as long as the
    // router is connected. Returns whether the router supplies the calls now. With it off:
    // the line supplies them; returns true.
    bool ChooseInboundSource(bool useRouter, const QString& host, int port);

    void CallMonitorEvent(const TCallEventData& data, const QString& rawLine);

private:
    bool TakesNumber(const QString& localNumber) const;

    TCallMonitor& m_monitor;
    TTelephoneLines& m_lines;
    IClientBroadcaster& m_clients;
    TRingHandler m_ringHandler;
    QStringList m_ownNumbers;
};

} // namespace qn
