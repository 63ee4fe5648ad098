/*
 * Manages splash windows that close themselves on a single-shot timer unless hold is set, and a
 * singleton list of them. The list stores weak QPointers to forms made by the registered factory.
 * Each form deletes itself on close, so stale entries turn null and are skipped or pruned. The
 * mutating list methods first check their thread: off the GUI thread they queue themselves to it
 * and return before anything changes.
 */
#include "uikit/overlay/splashlist.h"

#include "uikit/screens/formplacement.h"
#include "uikit/screens/monitornumber.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace qn {

TSplashForm::TSplashForm(QWidget* parent) : QWidget(parent)
{
    // Deleting on close is what lets the list's QPointers notice a closed splash.
    setAttribute(Qt::WA_DeleteOnClose);
    m_timer.setSingleShot(true);
    // hold is read when the timer fires. A held splash stays open and is not rescheduled.
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
        if (!hold)
            close();
    });
}

void TSplashForm::CloseAfter(int delayMs)
{
    closeRequest = true;
    // A negative delay becomes 0, which closes on the next pass of the event loop. Restarting the
    // timer replaces any close that is still pending.
    m_timer.start(std::max(0, delayMs));
}

TSplashList& TSplashList::Instance()
{
    static TSplashList list;
    return list;
}

bool TSplashList::PostedToGuiThread(std::function<void()> call)
{
    QCoreApplication* app = QCoreApplication::instance();
    // With no application object, or when already on its thread, the caller runs the work
    // directly.
    if (!app || QThread::currentThread() == app->thread())
        return false;
    // The call is queued and the caller does not wait for it to run.
    QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
    return true;
}

void TSplashList::Prune()
{
    std::erase_if(m_splashes, [](const QPointer<TSplashForm>& splash) { return splash.isNull(); });
}

void TSplashList::ShowSplash(const QStringList& lines, bool closeRequest, QWidget* panel1, QWidget* panel2,
                             const QString& monitorKey)
{
    // The lambda keeps copies of the lines and the key for when it runs later.
    if (PostedToGuiThread([=, this] { ShowSplash(lines, closeRequest, panel1, panel2, monitorKey); }))
        return;
    // Existing splashes are closed even when no factory is registered.
    CloseAllSplashes();
    if (!m_factory)
        return;
    TSplashForm* splash = m_factory();
    if (!splash)
        return;
    splash->panel1 = panel1;
    splash->panel2 = panel2;
    splash->closeRequest = closeRequest;
    // The entry is stored before placement and showing, so Count and GetSplashBounds see it at
    // once.
    m_splashes.emplace_back(splash);
    if (!monitorKey.isEmpty()) {
        const TMonitorLayout layout = ReadMonitorLayout();
        // The monitor count is taken from the same layout the form is then placed on.
        PlaceFormOnMonitor(splash, ReadMonitorNumber(monitorKey, {}, int(layout.size())), layout);
    }
    splash->ShowLines(lines);
    splash->show();
    // repaint() paints immediately instead of waiting for the event loop.
    splash->repaint();
}

void TSplashList::CloseAllSplashes()
{
    if (PostedToGuiThread([this] { CloseAllSplashes(); }))
        return;
    // The list is empty before any form closes, so Count is 0 right away.
    const auto splashes = std::exchange(m_splashes, {});
    for (const QPointer<TSplashForm>& splash : splashes) {
        if (!splash)
            continue;
        // Unlike the timer path, this closes even a held splash.
        splash->hold = false;
        splash->closeRequest = true;
        splash->close();
    }
}

void TSplashList::SplashListNotify(int delayMs)
{
    if (PostedToGuiThread([this, delayMs] { SplashListNotify(delayMs); }))
        return;
    // The loop below dereferences without a null check, so deleted forms must be pruned first.
    Prune();
    for (const QPointer<TSplashForm>& splash : m_splashes)
        splash->CloseAfter(delayMs);
}

QRect TSplashList::GetSplashBounds() const
{
    for (const QPointer<TSplashForm>& splash : m_splashes) {
        if (splash)
            return splash->geometry();
    }
    return {};
}

int TSplashList::Count() const
{
    // Only live forms count. A closed but unpruned entry does not.
    return int(std::count_if(m_splashes.begin(), m_splashes.end(), [](const auto& s) { return !s.isNull(); }));
}

} // namespace qn
