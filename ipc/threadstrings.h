#pragma once

#include <QStringList>

#include <mutex>

namespace qn {

// A list of text lines whose every access holds the lock.
class TThreadStrings {
public:
    void Add(const QString& line);
    void Clear();
    int Count() const;
    bool HasAny() const { return Count() > 0; }
    QStringList Lines() const;
    void SetLines(const QStringList& lines);
    // Adds text + " [" + a + " - " + b + "]  " + c, each CR LF turned into a blank.
    void AddEntry(const QString& text, const QString& a, const QString& b, const QString& c);

private:
    mutable std::mutex m_lock;
    QStringList m_lines;
};

// The connection layer's process-wide list of errors nobody else reports.
class TLastError : public TThreadStrings {
public:
    static TLastError& Instance();
};

} // namespace qn
