#pragma once

#include "ipc/messagedata.h"

#include <QString>

#include <optional>

namespace qn {

class TRunStop;

// The pipe that an extension program serves: a probe (a message without values) and a poll
// ("Command" 1, answered with "RAW": state lines separated by line breaks).
namespace ExtensionPipe {

constexpr auto kSuffix = ".QNSRVEXTENSION";
constexpr qint32 kPollCommand = 1;
constexpr auto kCommand = "Command";
constexpr auto kRaw = "RAW";

// A fresh pipe name: a new GUID in its text form without braces, then the suffix.
QString NewPipeName();

// One request and its reply. Nothing when the pipe is missing, no valid reply came within the
// time-out, or the stop came (which cuts the connection at once).
std::optional<IMessageData> Exchange(const QString& pipeName, const IMessageData& request, int timeoutMs,
                                     TRunStop& stop);

} // namespace ExtensionPipe

} // namespace qn
