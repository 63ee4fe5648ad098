#pragma once

#include <QString>
#include <QStringList>

namespace qn {

// The dial history "TAPI.HIS/HIS.TXT" below the client data root: one mini-HTML entry per
// line, newest first, Windows-1252 with CR LF.
class THistoryFile {
public:
    // The default is the client data root's file; tests pass their own.
    explicit THistoryFile(QString path = {});

    const QString& Path() const { return m_path; }
    // A missing file is an empty history.
    QStringList Load() const;
    // Replaces the whole file atomically; false when it could not be written.
    bool Save(const QStringList& entries) const;

private:
    QString m_path;
};

// An entry for a name and a number: both escaped, line breaks folded into blanks.
QString HistoryEntry(const QString& name, const QString& number);
// What a chosen entry puts into the number field: the text without markup.
QString HistoryEntryText(const QString& entry);

} // namespace qn
