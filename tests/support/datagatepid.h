#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace qn::test {

// The sessions of the datagates serving a runtime folder (their data pipes there).
QStringList DatagateSessions(const QString& runtimeFolder);
// The pid of the datagate of a session; 0 when none runs.
qint64 DatagateOfSession(const QString& session);
// The datagate that serves a runtime folder; when a session is given, the one datagate of
// another session. 0 when there is none or more.
qint64 DatagateOf(const QString& runtimeFolder, const QString& otherThanSession = {});

} // namespace qn::test
