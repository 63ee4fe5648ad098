#pragma once

#include <QString>

#include <vector>

namespace qn {

// One entry of a look rule: "path=value". An entry that did not split at "=" into exactly
// two parts stays in the rule with an empty path and sets nothing.
struct TPropSubItem {
    QString path;
    QString value;
};

// One rule line: the key (a class name, or "Owner.Component") and its entries in file order.
struct TPropItem {
    QString key;
    std::vector<TPropSubItem> entries;
};

// A parsed rule file. Fields are separated by "<>", nothing is trimmed, lines end at CR, LF or
// NUL. Keys without "." are class rules, the others component rules; both lists are sorted
// by key (ordinal, case-sensitive) and searched by binary search.
class TPropCache {
public:
    // Files over this size are refused: a look file is a few lines.
    static constexpr qint64 MaxFileSize = 1024 * 1024;

    // Reads the file (Windows-1252). A missing, unreadable or oversized file gives an empty
    // cache; false then.
    bool LoadFromFile(const QString& fileName);
    void LoadFromText(const QString& text);

    // The rule of that key, or none. With a key on several lines the first one wins.
    const TPropItem* FindClassRule(const QString& key) const { return FindRule(m_classRules, key); }
    const TPropItem* FindComponentRule(const QString& key) const { return FindRule(m_componentRules, key); }

    const std::vector<TPropItem>& ClassRules() const { return m_classRules; }
    const std::vector<TPropItem>& ComponentRules() const { return m_componentRules; }

private:
    static const TPropItem* FindRule(const std::vector<TPropItem>& rules, const QString& key);

    std::vector<TPropItem> m_classRules;
    std::vector<TPropItem> m_componentRules;
};

} // namespace qn
