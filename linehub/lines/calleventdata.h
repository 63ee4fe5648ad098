#pragma once

#include <QString>

namespace qn {

class TEventMessage;

// Event types of the router's call monitor.
namespace callevent {
constexpr int kNone = 0;
constexpr int kCall = 1;
constexpr int kRing = 2;
constexpr int kConnect = 3;
constexpr int kDisconnect = 4;
} // namespace callevent

// One line of the router's call monitor.
struct TCallEventData {
    QString DateTime;
    int EventType = callevent::kNone;
    int ConnectionID = 0;
    QString RemoteNumber;
    QString LocalNumber;
    QString Extension;
    int Duration = 0;

    bool operator==(const TCallEventData&) const = default;
};

// Reads a line of fields separated by ";" (a ";" at the end closes the last field). Fields
// that are missing stay empty and numbers that are not decimal read as 0, so any text gives
// a record; one of another type gives type 0.
TCallEventData ParseCallMonitorLine(const QString& line);

// The raw router event sent to every client: the "Fritz!Box." values, no "Command".
TEventMessage RouterEventMessage(const TCallEventData& data);

} // namespace qn
