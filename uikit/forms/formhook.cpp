/*
 * Scales the program's bordered forms by level. Levels come from a per-program scale file that is
 * read once, on the first level lookup. HookForm turns a form's class level into a percent and
 * scales widgets, fonts and list controls when that percent is not 100. It then sets grid and menu
 * text and records the percent in a hash keyed by the form. A destroyed() connection removes the
 * entry, so ScalePercent and FormScalePercent fall back to 100 for forms not hooked. The first
 * hook constructed becomes the process-wide Instance.
 */
#include "uikit/forms/formhook.h"

#include "foundation/files/atomicfile.h"
#include "uikit/forms/formscaling.h"
#include "uikit/look/lookclass.h"
#include "uikit/look/lookfiles.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QScreen>
#include <QWidget>

namespace qn {
namespace {

// Set only by the first hook constructed and cleared only when that same hook is destroyed.
TFormHook* g_instance = nullptr;

double ScreenDpi(const QWidget* form)
{
    const QScreen* screen = form->screen();
    // Physical dpi comes from logical dpi times the device pixel ratio; a form without a screen
    // counts as plain dpi and so is not exempt from scaling.
    return screen ? screen->logicalDotsPerInch() * screen->devicePixelRatio() : PlainScreenDpi;
}

} // namespace

TFormHook::TFormHook(QString programName, TDpiReader dpi)
    : m_programName(programName.isEmpty() ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                                          : std::move(programName))
    , m_dpi(dpi ? std::move(dpi) : TDpiReader(ScreenDpi))
{
    // A second hook built while the first lives works on its own, but Instance and
    // FormScalePercent keep using the first.
    if (!g_instance)
        g_instance = this;
}

TFormHook::~TFormHook()
{
    if (g_instance == this)
        g_instance = nullptr;
}

TFormHook* TFormHook::Instance()
{
    return g_instance;
}

QString TFormHook::ScaleFileName() const
{
    return GetLookAndFeelFolder() + m_programName + QStringLiteral("_Scaled.txt");
}

void TFormHook::LoadScaleFile()
{
    // Reads only once for each hook, so edits to the file take effect with the next hook, not with
    // the next form.
    if (m_loaded)
        return;
    m_loaded = true;
    const QString file = ScaleFileName();
    // The file is written only when it is missing, and then only as an empty file; an existing
    // file is only ever read.
    if (!QFileInfo::exists(file))
        TAtomicFileWriter::replace(file, QByteArray());
    m_scaleList.LoadFromFile(file);
}

int TFormHook::GetScaleLevel(const QString& className)
{
    LoadScaleFile();
    return ParseScaleLevel(m_scaleList.Values(className));
}

void TFormHook::HookForm(QWidget* form)
{
    int level = GetScaleLevel(LookClassName(form));
    // Any screen above plain dpi forces level 0. Level 0 still passes through AdjustGridsAndMenus,
    // which sets the level-0 menu font size.
    if (m_dpi(form) > PlainScreenDpi)
        level = 0;
    if (IsHooked(form))
        return;
    const TScaleLevel info = ScaleLevelInfo(level);
    // At 100 % there is no widget scaling and no scale event, so a form's event handler sees
    // nothing.
    if (info.percent != 100) {
        const double factor = info.percent / 100.0;
        ScaleFormWidgets(form, factor);
        TScaleEvent event(info.percent, 100);
        QCoreApplication::sendEvent(form, &event);
        // Runs after ScaleFormWidgets, so an ItemHeight of 0 is measured in the already scaled
        // font and a DropDownWidth of 0 uses the already scaled width.
        ScaleListControls(form, factor);
    }
    AdjustGridsAndMenus(form, level);
    m_percents.insert(form, info.percent);
    // m_forms is the context object, so the connection dies with the hook. Removing the entry lets
    // a later widget at the same address be hooked afresh.
    QObject::connect(form, &QObject::destroyed, &m_forms, [this, form] { m_percents.remove(form); });
}

bool TFormHook::IsHooked(const QWidget* form) const
{
    return m_percents.contains(form);
}

int TFormHook::ScalePercent(const QWidget* form) const
{
    return m_percents.value(form, 100);
}

// Answers 100 without a registered hook, as well as for forms that are not hooked.
int FormScalePercent(const QWidget* form)
{
    const TFormHook* hook = TFormHook::Instance();
    return hook ? hook->ScalePercent(form) : 100;
}

} // namespace qn
