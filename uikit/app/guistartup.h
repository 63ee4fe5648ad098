#pragma once

#include "uikit/app/formsetuphook.h"
#include "uikit/app/registrationfailure.h"
#include "uikit/app/waitcursors.h"
#include "uikit/forms/dialogparent.h"
#include "uikit/forms/formhook.h"
#include "uikit/menus/menuhtml.h"
#include "uikit/windows/closeonlyframe.h"
#include "uikit/windows/positionkeeper.h"

#include <QTranslator>

#include <memory>

namespace qn {

class TProgramMarker;
class TScreenBusyCursor;

struct TGuiStartupOptions {
    // Every window program but relauncher carries the suite's marker.
    bool carryMarker = true;
    // How the registration-failure boxes are shown (tests record them).
    TBoxRunner runBox = ExecBox;
};

// The start-up every window program makes in main once its QApplication exists, and keeps
// until the end: Qt's texts in German, the hub client's registration-failure boxes, the busy
// cursor, the pump for repaints during long loops, the form set-up hook holder (holding the
// form set-up: scaling, monitor fit, look), the parents of owner-less dialogs, the frames of
// close-only dialogs, the menus' caption hook, the keeper of the windows' places on X11 and
// the suite's marker. The destructor empties the slots it filled.
class TGuiStartup {
public:
    explicit TGuiStartup(TGuiStartupOptions options = {});
    ~TGuiStartup();
    TGuiStartup(const TGuiStartup&) = delete;
    TGuiStartup& operator=(const TGuiStartup&) = delete;

    // Before the QApplication is made: a program that places its windows runs on X11 when
    // the platform was not chosen and an X display is there (Wayland cannot place windows).
    static void PreferX11();

    TFormSetupHook& FormSetupHook() { return m_formSetupHook; }
    TFormHook& FormHook() { return m_formHook; }
    const TWaitCursors& WaitCursors() const { return m_waitCursors; }
    bool SpeaksGerman() const { return m_translator != nullptr; }
    TProgramMarker* Marker() const { return m_marker.get(); }

private:
    std::unique_ptr<QTranslator> m_translator;
    TFormSetupHook m_formSetupHook;
    TFormHook m_formHook;
    TDialogParentFilter m_dialogParents;
    TCloseOnlyFrames m_closeOnlyFrames;
    TMenuHtml m_menuHtml;
    TWindowPositionKeeper m_positions;
    TWaitCursors m_waitCursors;
    std::unique_ptr<TScreenBusyCursor> m_busyCursor;
    std::unique_ptr<TProgramMarker> m_marker;
};

} // namespace qn
