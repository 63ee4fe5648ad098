#include "uikit/look/lookapply.h"

#include "uikit/look/lookclass.h"
#include "uikit/look/lookfiles.h"
#include "uikit/look/propertyrule.h"

#include <QFileInfo>
#include <QMenu>

namespace qn {
namespace {

const TPropItem* PopupMenuFallbackRule(const QObject* object, const TPropCache& cache)
{
    return qobject_cast<const QMenu*>(object) ? cache.FindClassRule(QStringLiteral("ToxPopupMenu")) : nullptr;
}

void ApplyClassRule(QObject* object, const TPropCache& cache)
{
    const TPropItem* rule = cache.FindClassRule(LookClassName(object));
    if (!rule)
        rule = PopupMenuFallbackRule(object, cache);
    if (rule)
        ApplyPropertyRule(object, *rule);
}

void ApplyClassRulesBelow(QObject* owner, const TPropCache& cache)
{
    for (QObject* component : OwnedComponents(owner)) {
        ApplyClassRule(component, cache);
        if (IsLookOwner(component))
            ApplyClassRulesBelow(component, cache);
    }
}

} // namespace

void ApplyClassRules(QObject* root, const TPropCache& cache)
{
    ApplyClassRule(root, cache);
    ApplyClassRulesBelow(root, cache);
}

void ApplyComponentRules(QObject* root, const TPropCache& cache)
{
    const QString ownerClass = LookClassName(root) + u'.';
    for (QObject* component : OwnedComponents(root)) {
        const QString name = component->objectName();
        const TPropItem* rule = name.isEmpty() ? nullptr : cache.FindComponentRule(ownerClass + name);
        if (!rule)
            rule = PopupMenuFallbackRule(component, cache);
        if (rule)
            ApplyPropertyRule(component, *rule);
        if (IsLookOwner(component))
            ApplyComponentRules(component, cache);
    }
}

void SetProperties(QObject* root)
{
    try {
        const QString name = GetCurrentLook();
        if (name.isEmpty())
            return;
        const QString file = LookFileName(name);
        if (!QFileInfo::exists(file))
            return;
        TPropCache cache;
        cache.LoadFromFile(file);
        ApplyClassRules(root, cache);
        ApplyComponentRules(root, cache);
    } catch (...) {
        // A look never stops a form from opening; what was applied stays.
    }
}

} // namespace qn
