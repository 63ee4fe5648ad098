/*
 * Wires the window program's process-wide services in the constructor and takes them down in
 * reverse order in the destructor. Most hooks go into global slots or the application's event
 * filters and point at members of this object, so each is emptied or removed before those members
 * are destroyed.
 */
#include "uikit/app/guistartup.h"

#include "foundation/base/paintpump.h"
#include "platform/processes/suitemarker.h"
#include "ipc/customclient.h"
#include "uikit/app/applicationtitle.h"
#include "uikit/app/germantranslation.h"
#include "uikit/app/screenbusycursor.h"
#include "uikit/forms/formsetup.h"

#include <QCoreApplication>
#include <QEvent>

namespace qn {

TGuiStartup::TGuiStartup(TGuiStartupOptions options)
    : m_translator(InstallGermanQtTranslation())
    , m_busyCursor(std::make_unique<TScreenBusyCursor>(m_waitCursors))
{
    m_busyCursor->Install();
    SetRegistrationFailureHandler(
        [run = options.runBox](const QString&, const QString& text, const QString& error) {
            // The user reads the program's title on both boxes, not its path.
            ShowRegistrationFailure(ApplicationTitle(), text, error, run);
        });
    // Long loops on the GUI thread let windows repaint, and nothing else happens meanwhile.
    SetPaintMessagePump([] { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); });
    QCoreApplication::instance()->installEventFilter(&m_dialogParents);
    QCoreApplication::instance()->installEventFilter(&m_closeOnlyFrames);
    SetMenuHtmlHook(&m_menuHtml);
    // Set, then locked: no later code replaces the program's form set-up.
    m_formSetupHook.Set([](QWidget* form, int code) { ApplyFormSetup(form, code); });
    m_formSetupHook.Force([](QWidget* form, int code) { ApplyFormSetup(form, code); });
    if (options.carryMarker)
        m_marker = CarrySuiteMarker();
}

TGuiStartup::~TGuiStartup()
{
    m_marker.reset();
    // Clear only empties the slot; the holder itself deregisters when m_formSetupHook is
    // destroyed.
    m_formSetupHook.Clear();
    // Cleared only while the slot still holds this object's hook, so a hook set later by other
    // code stays.
    if (MenuHtmlHook() == &m_menuHtml)
        SetMenuHtmlHook(nullptr);
    QCoreApplication::instance()->removeEventFilter(&m_closeOnlyFrames);
    QCoreApplication::instance()->removeEventFilter(&m_dialogParents);
    SetPaintMessagePump({});
    SetRegistrationFailureHandler({});
    m_busyCursor.reset();
    // Removed only when one was installed; a missing catalog gave none.
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
}

void TGuiStartup::PreferX11()
{
    // An explicit platform choice always wins, and without DISPLAY the default stays.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

} // namespace qn
