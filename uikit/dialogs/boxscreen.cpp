/*
 * Gives the primary screen's full geometry, or a 1024×768 rectangle when there is none.
 */
#include "uikit/dialogs/boxscreen.h"

#include <QGuiApplication>
#include <QScreen>

namespace qn {

TBoxScreen TBoxScreen::Current()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return {screen ? screen->geometry() : QRect(0, 0, 1024, 768)};
}

} // namespace qn
