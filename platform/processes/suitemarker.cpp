/*
 * Creates and publishes a program marker under the suite window class.
 */
#include "platform/processes/suitemarker.h"

#include "platform/system/messagepump.h"

namespace qn {

QString SuiteMarkerWindowClass()
{
    return QStringLiteral("TInstallWindow1A69D929C6D049468764831D0EA300E7");
}

std::unique_ptr<TProgramMarker> CarrySuiteMarker(QString* errorText)
{
    auto marker = std::make_unique<TProgramMarker>(SuiteMarkerWindowClass());
    // PostQuit queues the exit, so the loop ends after the request is handled.
    QObject::connect(marker.get(), &TProgramMarker::closeRequested, marker.get(), [] { PostQuit(0); });
    marker->publish(errorText);
    return marker;
}

} // namespace qn
