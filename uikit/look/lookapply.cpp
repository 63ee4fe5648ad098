/*
 * Applies a look's property rules to a form's object tree in two passes: a class pass keyed by
 * each object's look class, then a component pass keyed by the owner's class and the component's
 * name. Both walk the components OwnedComponents yields and recurse only into look owners, and
 * both fall back to the ToxPopupMenu rule for menus. SetProperties loads the current look file
 * into a rule cache and runs the class pass before the component pass.
 */
#include "uikit/look/lookapply.h"

#include "uikit/look/lookclass.h"
#include "uikit/look/lookfiles.h"
#include "uikit/look/lookreport.h"
#include "uikit/look/propertyrule.h"

#include <QFileInfo>
#include <QMenu>
#include <QSet>

namespace qn {
namespace {

// What one application of a look met: the owner classes it went through and the component
// rules that found their component.
struct TLookPass {
    // Look class names of every owner visited, so unmatched component rules are reported only for
    // owner classes this pass saw.
    QSet<QString> owners;
    QSet<QString> matchedComponents;
};

// Consulted only after the exact rule failed, so a menu's own rule takes precedence.
const TPropItem* PopupMenuFallbackRule(const QObject* object, const TPropCache& cache)
{
    return qobject_cast<const QMenu*>(object) ? cache.FindClassRule(QStringLiteral("ToxPopupMenu")) : nullptr;
}

void ApplyClassRule(QObject* object, const TPropCache& cache)
{
    const TPropItem* rule = cache.FindClassRule(LookClassName(object));
    if (!rule)
        rule = PopupMenuFallbackRule(object, cache);
    if (rule) {
        // Marks this class rule as having reached a component, so the report of unmet class rules
        // leaves it out.
        NoteClassRuleMet(rule->key);
        ApplyPropertyRule(object, *rule);
    }
}

void ApplyClassRulesBelow(QObject* owner, const TPropCache& cache)
{
    for (QObject* component : OwnedComponents(owner)) {
        ApplyClassRule(component, cache);
        if (IsLookOwner(component))
            ApplyClassRulesBelow(component, cache);
    }
}

void ApplyComponentRulesBelow(QObject* owner, const TPropCache& cache, TLookPass& pass)
{
    const QString ownerClass = LookClassName(owner);
    pass.owners.insert(ownerClass);
    for (QObject* component : OwnedComponents(owner)) {
        const QString name = component->objectName();
        const QString key = ownerClass + u'.' + name;
        // An unnamed component never looks up a component rule, since its key would end in a bare
        // dot.
        const TPropItem* rule = name.isEmpty() ? nullptr : cache.FindComponentRule(key);
        if (rule)
            pass.matchedComponents.insert(key);
        else
            rule = PopupMenuFallbackRule(component, cache);
        if (rule)
            ApplyPropertyRule(component, *rule);
        // Components of a nested look owner are keyed by that owner's class, e.g. Inner inside a
        // TCallView composite matches TCallView.Inner, not the form's rule.
        if (IsLookOwner(component))
            ApplyComponentRulesBelow(component, cache, pass);
    }
}

} // namespace

void ApplyClassRules(QObject* root, const TPropCache& cache)
{
    // Hands the cache's class rules to the report before the pass; NoteClassRuleMet below marks
    // those that reach something.
    NoteClassRules(cache);
    ApplyClassRule(root, cache);
    ApplyClassRulesBelow(root, cache);
}

void ApplyComponentRules(QObject* root, const TPropCache& cache)
{
    TLookPass pass;
    ApplyComponentRulesBelow(root, cache, pass);
    for (const TPropItem& rule : cache.ComponentRules()) {
        // The owner class is the text before the first dot.
        const QString owner = rule.key.section(u'.', 0, 0);
        // Rules for owner classes not seen in this pass stay silent, so a form is not blamed for
        // another form's rules.
        if (pass.owners.contains(owner) && !pass.matchedComponents.contains(rule.key))
            LogLookOnce(QStringLiteral("rule %1 matches no component of %2").arg(rule.key, owner));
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
        // The component pass runs second, so its rules are applied to an object after any class
        // rule on it.
        ApplyClassRules(root, cache);
        ApplyComponentRules(root, cache);
    } catch (...) {
        // A look never stops a form from opening; what was applied stays.
    }
}

} // namespace qn
