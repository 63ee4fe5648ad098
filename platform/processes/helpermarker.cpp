/*
 * Names the window classes of the helper programs and publishes a helper's marker, whose close
 * request posts a quit with code 0 to the main loop.
 */
#include "platform/processes/helpermarker.h"

#include "platform/system/messagepump.h"

namespace qn {

QString DatagateWindowClass()
{
    return QStringLiteral("TQNDatagate");
}

QString PipeHostWindowClass()
{
    return QStringLiteral("TQNPipeHost");
}

QStringList HelperWindowClasses()
{
    return {DatagateWindowClass(), PipeHostWindowClass()};
}

std::unique_ptr<TProgramMarker> CarryHelperMarker(const QString& windowClass, QString* errorText)
{
    auto marker = std::make_unique<TProgramMarker>(windowClass);
    // The marker is also the context object, so the connection ends with it.
    QObject::connect(marker.get(), &TProgramMarker::closeRequested, marker.get(), [] { PostQuit(0); });
    marker->publish(errorText);
    return marker;
}

} // namespace qn
