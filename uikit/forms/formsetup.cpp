#include "uikit/forms/formsetup.h"

#include "uikit/forms/formhook.h"
#include "uikit/look/lookapply.h"
#include "uikit/screens/formplacement.h"

#include <QWidget>

namespace qn {
namespace {

bool HasBorder(const QWidget* form)
{
    return !(form->windowFlags() & Qt::FramelessWindowHint);
}

void FitToMonitor(QWidget* form, const TMonitorLayout& layout)
{
    if (layout.empty())
        return;
    KeepFormOnMonitor(form, false, layout);
    const int index = MonitorIndexOf(form, layout);
    const QRect limit = index <= 0 ? layout[0].workArea : layout[size_t(index)].bounds;
    const QSize size = form->size().boundedTo(limit.size());
    if (size != form->size())
        form->resize(size);
}

} // namespace

void ApplyFormSetup(QWidget* form, int code, const TMonitorLayout& layout)
{
    if (!form)
        return;
    if (HasBorder(form)) {
        if (TFormHook* hook = TFormHook::Instance())
            hook->HookForm(form);
    }
    if (code != 0 && form->isWindow() && HasBorder(form))
        FitToMonitor(form, layout);
    SetProperties(form);
}

void ApplyFormSetup(QWidget* form, int code)
{
    ApplyFormSetup(form, code, ReadMonitorLayout());
}

} // namespace qn
