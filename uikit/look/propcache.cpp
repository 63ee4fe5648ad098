/*
 * Parses look rule text into two sorted rule lists and looks rules up by key. LoadFromFile bounds
 * the file size and decodes the bytes. LoadFromText splits the text into lines and files each rule
 * as a class or component rule, depending on whether its key holds a dot. FindRule depends on the
 * sort done there.
 */
#include "uikit/look/propcache.h"

#include "foundation/text/win1252.h"

#include <QFile>

#include <algorithm>

namespace qn {
namespace {

const QString kFieldSeparator = QStringLiteral("<>");

// For "TPanel<>Color=clwhite<>Font.Name=Tahoma" the key is "TPanel", with entries Color=clwhite
// and Font.Name=Tahoma. A field like "a=b=c", or one with no "=", becomes an empty entry, so the
// entry count matches the field count.
TPropItem ParseRuleLine(QStringView line)
{
    QList<QStringView> fields = line.split(kFieldSeparator);
    // A "<>" at the very end adds no field.
    if (fields.size() > 1 && fields.last().isEmpty())
        fields.removeLast();
    TPropItem rule;
    // split always yields at least one field, so first() is defined.
    rule.key = fields.first().toString();
    for (qsizetype i = 1; i < fields.size(); ++i) {
        const QList<QStringView> parts = fields[i].split(u'=');
        if (parts.size() == 2)
            rule.entries.push_back({parts[0].toString(), parts[1].toString()});
        else
            rule.entries.push_back({});
    }
    return rule;
}

} // namespace

bool TPropCache::LoadFromFile(const QString& fileName)
{
    // The lists are cleared before any failure can occur, so a failed load leaves an empty cache.
    m_classRules.clear();
    m_componentRules.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // One byte more than allowed tells an oversized file without reading all of it.
    const QByteArray bytes = file.read(MaxFileSize + 1);
    // A file of exactly MaxFileSize bytes is accepted.
    if (bytes.size() > MaxFileSize)
        return false;
    LoadFromText(Win1252::decode(bytes));
    return true;
}

void TPropCache::LoadFromText(const QString& text)
{
    m_classRules.clear();
    m_componentRules.clear();
    qsizetype start = 0;
    const qsizetype length = text.size();
    while (start < length) {
        qsizetype end = start;
        while (end < length && text[end] != u'\r' && text[end] != u'\n' && text[end] != u'\0')
            ++end;
        const QStringView line = QStringView(text).mid(start, end - start);
        // Empty lines are skipped. A key with a dot, such as "TDataGrid.Columns", goes to the
        // component rules.
        if (!line.isEmpty()) {
            TPropItem rule = ParseRuleLine(line);
            (rule.key.contains(u'.') ? m_componentRules : m_classRules).push_back(std::move(rule));
        }
        // CR LF is one line end; a lone CR, LF or NUL is one too.
        if (end < length && text[end] == u'\r' && end + 1 < length && text[end + 1] == u'\n')
            ++end;
        // Steps past the line end. An LF followed by a CR counts as two ends, and the empty line
        // between them is skipped.
        start = end + 1;
    }
    const auto byKey = [](const TPropItem& a, const TPropItem& b) { return a.key < b.key; };
    // The stable sort keeps file order among equal keys, so FindRule's lower_bound lands on the
    // first line with that key.
    std::stable_sort(m_classRules.begin(), m_classRules.end(), byKey);
    std::stable_sort(m_componentRules.begin(), m_componentRules.end(), byKey);
}

const TPropItem* TPropCache::FindRule(const std::vector<TPropItem>& rules, const QString& key)
{
    // The binary search needs the same ordinal less-than that the sort used.
    const auto found = std::lower_bound(rules.begin(), rules.end(), key,
                                        [](const TPropItem& rule, const QString& k) { return rule.key < k; });
    if (found == rules.end() || found->key != key)
        return nullptr;
    return &*found;
}

} // namespace qn
