#include "uikit/app/guistartup.h"

#include "foundation/paintpump.h"
#include "platform/suitemarker.h"
#include "transport/customclient.h"
#include "uikit/app/germantranslation.h"
#include "uikit/app/screenbusycursor.h"

#include <QCoreApplication>
#include <QEvent>

namespace qn {

TGuiStartup::TGuiStartup(TGuiStartupOptions options)
    : m_translator(InstallGermanQtTranslation())
    , m_busyCursor(std::make_unique<TScreenBusyCursor>(m_waitCursors))
{
    m_busyCursor->Install();
    SetRegistrationFailureHandler(
        [run = options.runBox](const QString& caption, const QString& text, const QString& error) {
            ShowRegistrationFailure(caption, text, error, run);
        });
    // Long loops on the GUI thread let windows repaint, and nothing else happens meanwhile.
    SetPaintMessagePump([] { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); });
    if (options.carryMarker)
        m_marker = CarrySuiteMarker();
}

TGuiStartup::~TGuiStartup()
{
    m_marker.reset();
    SetPaintMessagePump({});
    SetRegistrationFailureHandler({});
    m_busyCursor.reset();
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
}

void TGuiStartup::PreferX11()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

} // namespace qn
