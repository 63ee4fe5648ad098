#pragma once

#include <QString>
#include <QStringList>

namespace qn {

// The server addresses the user entered before, kept as one setting: each entry followed by "<>".
inline constexpr QStringView kServerListKey = u"QN.Client.Server.Setup.Additional.ServerAdress.";

// An entry the list can keep: not empty, no "<", ">" (they would split the stored list and
// draw as markup) and no control characters.
bool IsServerEntryText(const QString& entry);

// The stored entries in order; empty and invalid ones are skipped.
QStringList SplitStoredServers(const QString& stored);
QString JoinStoredServers(const QStringList& entries);

// What the dialog lists: "localhost", then each stored entry not yet listed; the current
// address goes to the top when it is not in the list.
QStringList ServerChoices(const QStringList& stored, const QString& current);

} // namespace qn
