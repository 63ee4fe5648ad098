/*
 * Turns call states and call origin bits into the telephony API's upper-case names. State names
 * come from a table indexed by the enum's value, while origin names are collected bit by bit and
 * joined with spaces.
 */
#include "platform/lines/linedevice.h"

#include <array>

namespace qn {

QString LineCallStateText(TLineCallState state)
{
    // One name per enumerator, in the enum's declaration order, so an enumerator's integer value
    // is its index here.
    static constexpr std::array<const char*, 16> kNames = {
        "IDLE",        "OFFERING",  "ACCEPTED", "DIALTONE",    "DIALING",        "RINGBACK",
        "BUSY",        "SPECIALINFO", "CONNECTED", "PROCEEDING", "ONHOLD",       "CONFERENCED",
        "ONHOLDPENDCONF", "ONHOLDPENDTRANSFER", "DISCONNECTED", "UNKNOWN",
    };
    const auto index = static_cast<size_t>(state);
    // Values outside the table, such as a cast from 99, read as "UNKNOWN" instead of indexing past
    // the end.
    return index < kNames.size() ? QLatin1String(kNames[index]) : QStringLiteral("UNKNOWN");
}

QString LineCallOriginText(quint32 origin)
{
    static constexpr std::array<std::pair<quint32, const char*>, 7> kBits = {{
        {lineorigin::kOutbound, "OUTBOUND"},
        {lineorigin::kInternal, "INTERNAL"},
        {lineorigin::kExternal, "EXTERNAL"},
        {lineorigin::kUnknown, "UNKNOWN"},
        {lineorigin::kUnavail, "UNAVAIL"},
        {lineorigin::kConference, "CONFERENCE"},
        {lineorigin::kInbound, "INBOUND"},
    }};
    QStringList names;
    // Bits are tested in table order, not in numeric order, so 0x80|0x02 gives "INTERNAL INBOUND".
    for (const auto& [bit, name] : kBits) {
        if (origin & bit)
            names << QLatin1String(name);
    }
    // Bits without a name are dropped when any named bit is set: 0x101 gives "OUTBOUND". Only when
    // no named bit is set does the raw value show in upper-case hex, so 0x108 gives
    // "LINECALLORIGIN_$108".
    if (names.isEmpty() && origin != 0)
        return QStringLiteral("LINECALLORIGIN_$") + QString::number(origin, 16).toUpper();
    return names.join(QLatin1Char(' '));
}

} // namespace qn
