#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace qn {

// A caller rule of the setting "ExtraSet": pattern=name=flags.
struct TCallerRule {
    QString pattern;
    QString name;
    QString flags;

    // The flags "n", "N" and "nN" drop the call.
    bool Drops() const { return !flags.isEmpty() && QStringLiteral("nN").contains(flags); }
    // The name as shown: "<br>" and "%" stand for line breaks.
    QString DisplayName() const;
};

// Equal texts, or a pattern of more than two characters ending in "*" that the number
// begins with (without the "*").
bool MatchCallerPattern(const QString& pattern, const QString& number);

// The first rule that matches; lines that are not exactly three parts are skipped.
std::optional<TCallerRule> FindCallerRule(const QStringList& rules, const QString& number);

} // namespace qn
