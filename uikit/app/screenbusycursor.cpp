#include "uikit/app/screenbusycursor.h"

#include "foundation/base/busycursor.h"

#include <QGuiApplication>
#include <QPointer>
#include <QThread>

namespace qn {

namespace {

bool IsCursor(const QCursor* shown, const QCursor& ours)
{
    return shown != nullptr && shown->pixmap().cacheKey() == ours.pixmap().cacheKey();
}

} // namespace

TScreenBusyCursor::TScreenBusyCursor(const TWaitCursors& cursors, QObject* parent)
    : QObject(parent)
    , m_cursor(cursors.Cursor(kBusyCursorId))
{
    if (m_cursor != nullptr)
        m_animation.setInterval(m_cursor->frameMs);
    connect(&m_animation, &QTimer::timeout, this, &TScreenBusyCursor::NextFrame);
}

TScreenBusyCursor::~TScreenBusyCursor()
{
    Uninstall();
    Show(false);
}

void TScreenBusyCursor::Install()
{
    // Another thread never touches this object, which the GUI thread may be freeing at that
    // moment: its call goes to the application, and the GUI thread looks for the object then.
    SetBusyCursorHandler([self = QPointer<TScreenBusyCursor>(this), gui = thread()](bool busy) {
        if (QThread::currentThread() == gui) {
            if (self)
                self->Show(busy);
            return;
        }
        if (QCoreApplication* application = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                application, [self, busy] {
                    if (self)
                        self->Show(busy);
                },
                Qt::QueuedConnection);
        }
    });
    m_installed = true;
}

void TScreenBusyCursor::Uninstall()
{
    if (m_installed)
        SetBusyCursorHandler({});
    m_installed = false;
}

void TScreenBusyCursor::Show(bool busy)
{
    if (m_cursor == nullptr || busy == m_shown)
        return;
    m_shown = busy;
    if (busy) {
        m_frame = 0;
        QGuiApplication::setOverrideCursor(m_cursor->frames.value(0));
        m_animation.start();
    } else {
        m_animation.stop();
        QGuiApplication::restoreOverrideCursor();
    }
}

void TScreenBusyCursor::NextFrame()
{
    // Another override laid over ours (a dialog's own cursor) is left alone.
    if (!IsCursor(QGuiApplication::overrideCursor(), m_cursor->frames.value(m_frame)))
        return;
    m_frame = (m_frame + 1) % m_cursor->frames.size();
    QGuiApplication::changeOverrideCursor(m_cursor->frames.value(m_frame));
}

} // namespace qn
