#pragma once

#include <QByteArray>
#include <QEvent>
#include <QtGlobal>

class QObject;

namespace qn {

// Window message numbers that cross threads inside one program. A message posted to a
// program's window becomes a TPostedMessage whose event type is the message number.
// Only append.
namespace msg {
constexpr int kUser = 1024;                 // WM_USER
constexpr int kHubMessage = kUser + 1;      // 1025: hub message handed to the GUI thread
constexpr int kDataStatus = kUser + 4;      // 1028: data connector status pipe hand-over
constexpr int kJobFinished = 6024;          // finished job of the job queue
constexpr int kTimerFired = 14933;          // timer manager fires timers and cron jobs
} // namespace msg

// The stand-in for PostMessage: a custom event carrying the message number, the two message
// parameters and an optional memory block (the global memory block of the original).
class TPostedMessage : public QEvent {
public:
    TPostedMessage(int message, QByteArray block, qint64 wParam = 0, qint64 lParam = 0);

    int message() const { return static_cast<int>(type()); }
    const QByteArray& block() const { return m_block; }
    qint64 wParam() const { return m_wParam; }
    qint64 lParam() const { return m_lParam; }

private:
    QByteArray m_block;
    qint64 m_wParam;
    qint64 m_lParam;
};

// Posts a message to a receiver living on any thread; it is delivered on the receiver's
// thread by its event loop. Returns false for a null receiver or a number outside the range
// that events can carry.
bool PostMessageTo(QObject* receiver, int message, QByteArray block = {}, qint64 wParam = 0,
                   qint64 lParam = 0);

// True when an event is a posted message with the given number.
inline bool IsPostedMessage(const QEvent* event, int message)
{
    return event && static_cast<int>(event->type()) == message;
}

} // namespace qn
