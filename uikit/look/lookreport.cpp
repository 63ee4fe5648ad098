/*
 * Keeps run-wide records of look rule use, so that unused class rules are logged once when the
 * program ends. NoteClassRules collects the class rule keys of each applied cache and hooks the
 * report onto aboutToQuit. NoteClassRuleMet marks a key as having reached a component, and
 * LogUnmetClassRules logs the keys that never did.
 */
#include "uikit/look/lookreport.h"

#include "uikit/look/lookfiles.h"
#include "uikit/look/propcache.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>

namespace qn {
namespace {

// rules holds every noted class rule key, met holds the keys that reached a component, and
// reportAtEnd records whether the quit hook is connected.
struct TClassRuleUse {
    QSet<QString> rules;
    QSet<QString> met;
    bool reportAtEnd = false;
};

TClassRuleUse& ClassRuleUse()
{
    // A function-local static, created on first use by whichever caller comes first.
    static TClassRuleUse use;
    return use;
}

const QSet<QString>& BuiltInLookClasses()
{
    static const QSet<QString> classes = [] {
        TPropCache cache;
        // Parsed only once, on the first report.
        cache.LoadFromText(QString::fromLatin1(DefaultLookBytes()));
        QSet<QString> keys;
        for (const TPropItem& rule : cache.ClassRules())
            keys.insert(rule.key);
        return keys;
    }();
    return classes;
}

} // namespace

void LogLookOnce(const QString& text)
{
    static QSet<QString> logged;
    if (logged.contains(text))
        return;
    logged.insert(text);
    qWarning("look: %s", qUtf8Printable(text));
}

void NoteClassRules(const TPropCache& cache)
{
    TClassRuleUse& use = ClassRuleUse();
    for (const TPropItem& rule : cache.ClassRules())
        use.rules.insert(rule.key);
    // Connects only once. A call made before the application object exists leaves the connection
    // to a later call.
    if (!use.reportAtEnd && QCoreApplication::instance()) {
        use.reportAtEnd = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, QCoreApplication::instance(),
            &LogUnmetClassRules);
    }
}

void NoteClassRuleMet(const QString& key)
{
    ClassRuleUse().met.insert(key);
}

void LogUnmetClassRules()
{
    const TClassRuleUse& use = ClassRuleUse();
    QStringList unmet;
    for (const QString& key : use.rules) {
        if (!use.met.contains(key) && !BuiltInLookClasses().contains(key))
            unmet << key;
    }
    // Sorted because QSet iteration order is unspecified.
    std::sort(unmet.begin(), unmet.end());
    for (const QString& key : unmet)
        LogLookOnce(QStringLiteral("class rule %1 matches no component of any form").arg(key));
}

} // namespace qn
