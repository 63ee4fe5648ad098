#pragma once

#include <QString>
#include <QStringList>

#include <set>

namespace qn {

// The texts a search field suggests, one history per kind of field, kept sorted (ordinal,
// case-sensitive) with each text once. On disk: Windows-1252, one text per CR LF line.
class TSuggestHistory {
public:
    // A file that grows past this is dropped at the next save and the history starts empty.
    static constexpr qint64 kMaxFileBytes = 12582912;

    enum class TSaveResult { Saved, TooLarge, Failed };

    const std::set<QString>& Items() const { return m_items; }
    int Count() const { return static_cast<int>(m_items.size()); }
    // False when the text was there already.
    bool Add(const QString& text);
    // Trimmed texts of a result list; empty ones and those shorter than minLength are skipped.
    void AddTexts(const QStringList& texts, int minLength = 1);
    void Clear() { m_items.clear(); }

    // Lines split at CR, LF and NUL (CR LF once); an empty line in between is an empty text.
    // A missing or unreadable file gives an empty history.
    static TSuggestHistory Load(const QString& path);
    // Replaces the file atomically. Too large: the file is removed and the history emptied.
    // A failed write is logged.
    TSaveResult Save(const QString& path, qint64 maxBytes = kMaxFileBytes);

private:
    std::set<QString> m_items;
};

// folder + "SuggestFind/" + prefix + ".SFH" + kind + ".TXT" ("SFH" + kind + ".TXT" without
// a prefix); folder ends with a separator.
QString SuggestHistoryFileName(const QString& folder, const QString& prefix, int kind);

} // namespace qn
