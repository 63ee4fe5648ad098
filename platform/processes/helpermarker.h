#pragma once

#include "platform/processes/programregistry.h"

#include <QStringList>

#include <memory>

namespace qn {

// The programs that serve the suite's programs without a window of their own: datagate and
// the pipe host stand-in. Their markers let relauncher find and end those left behind by a
// program that was killed.
QString DatagateWindowClass();
QString PipeHostWindowClass();
QStringList HelperWindowClasses();

// Publishes this helper's marker; a close request to it ends the main loop. The marker goes
// with the returned object.
std::unique_ptr<TProgramMarker> CarryHelperMarker(const QString& windowClass, QString* errorText = nullptr);

} // namespace qn
