#include "uikit/forms/formsetup.h"

#include "uikit/forms/formhook.h"
#include "uikit/look/lookapply.h"
#include "uikit/screens/formplacement.h"
#include "uikit/screens/framedplacement.h"

#include <QEvent>
#include <QWidget>

namespace qn {
namespace {

// A form placed inside another window (the call view) has no border of its own.
bool HasBorder(const QWidget* form)
{
    return form->isWindow() && !(form->windowFlags() & Qt::FramelessWindowHint);
}

void FitToMonitor(QWidget* form, const TMonitorLayout& layout)
{
    if (layout.empty())
        return;
    KeepFormOnMonitor(form, false, layout);
    const int index = MonitorIndexOf(form, layout);
    const QRect limit = index <= 0 ? layout[0].workArea : layout[size_t(index)].bounds;
    const QMargins frame = FrameMarginsOf(form);
    const QSize size = form->size().boundedTo(limit.marginsRemoved(frame).size());
    if (size != form->size())
        form->resize(size);
}

// Fits a form that opens centred when it first shows: only then has its layout given it its
// size, and a move from its constructor keeps the window system from centring it.
class TFitOnFirstShow : public QObject {
public:
    TFitOnFirstShow(QWidget* form, TMonitorLayout layout)
        : QObject(form)
        , m_layout(std::move(layout))
    {
        form->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Show comes before the window is mapped: the window opens where it belongs.
        if (watched == parent() && event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            FitToMonitor(static_cast<QWidget*>(watched), m_layout);
            deleteLater();
        }
        return false;
    }

private:
    TMonitorLayout m_layout;
};

} // namespace

void ApplyFormSetup(QWidget* form, int code, const TMonitorLayout& layout)
{
    if (!form)
        return;
    if (HasBorder(form)) {
        if (TFormHook* hook = TFormHook::Instance())
            hook->HookForm(form);
    }
    if (code != 0 && HasBorder(form)) {
        if (IsScreenCentred(form) && !form->isVisible())
            new TFitOnFirstShow(form, layout);
        else
            FitToMonitor(form, layout);
    }
    SetProperties(form);
}

void ApplyFormSetup(QWidget* form, int code)
{
    ApplyFormSetup(form, code, ReadMonitorLayout());
}

} // namespace qn
