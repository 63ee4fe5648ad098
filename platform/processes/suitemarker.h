#pragma once

#include "platform/processes/programregistry.h"

#include <QString>

#include <memory>

namespace qn {

// The window class of the hidden marker that every program of the suite but datagate and
// relauncher carries; a close request to it ends the program, and the close-all loop looks
// for it.
QString SuiteMarkerWindowClass();

// Publishes this program's suite marker; a close request to it ends the main loop. The
// marker goes with the returned object.
std::unique_ptr<TProgramMarker> CarrySuiteMarker(QString* errorText = nullptr);

} // namespace qn
