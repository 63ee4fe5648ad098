#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace qn {

// A filed call whose row is not stored yet. Its note is on disk; the row is made from it.
struct TPendingCall {
    QString key;          // names its file; keys sort in the order of the calls
    QString fileDataPath; // the note's place below the note folders
    QString fileName;
    QString caller;
    QString areaCode;     // of the line it came on; the table is searched with it too
    bool named = false;   // the caller table was searched: the three values below are final
    QString name;         // else what is known so far (the online name, or none)
    qint32 mandant = 0;
    QString adressId;
};

// The calls whose rows wait, kept on disk so that neither a crash nor an end of linehub loses
// them: one small file each, replaced atomically and synced before the call counts as handled,
// and removed once its row is stored.
class TPendingCalls {
public:
    explicit TPendingCalls(QString folder);

    // A new key, after every key made before it.
    static QString NewKey();
    // Empty when written and synced, else why not.
    QString Write(const TPendingCall& call) const;
    void Remove(const QString& key) const;
    // The waiting calls in the order of their calls. Files half written by an earlier run are
    // removed; a file that cannot be read is moved into "unreadable" below the folder, with one
    // log line.
    QList<TPendingCall> Load() const;
    // Moves a call's file into that folder below the folder, where nothing takes it up again.
    void PutAside(const QString& key, const QString& aside) const;
    const QString& Folder() const { return m_folder; }

private:
    QString PathOf(const QString& key) const;
    void RemoveLeftTemporaries() const;
    void MoveAside(const QString& file, const QString& aside) const;

    QString m_folder;
    QDateTime m_made; // files half written before it are an earlier run's
};

} // namespace qn
