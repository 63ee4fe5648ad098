#pragma once

#include <QString>

namespace qn {

class TAdsConnection;

// The call journal pages the message table in date order under a filter on the message type
// ("MSGTYPE=2 AND ..."). An index on the type ahead of the date gives SQLite both from one
// index, so neither the rows of other types nor a sort stand in the way of the first page.
inline constexpr char kMessageViewIndexName[] = "MSGTYPEDATE";

// Adds that index to a table that has an integer MSGTYPE and a DATE and lacks it; true when
// the table has it afterwards.
bool EnsureMessageViewIndex(TAdsConnection& connection, const QString& table);

} // namespace qn
