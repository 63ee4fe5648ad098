#pragma once

#include "foundation/text/datetime.h"
#include "foundation/ini/iniitems.h"
#include "foundation/base/retrypolicy.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <sys/types.h>

namespace qn {

class TNamedMutex;

// The programs' INI file: an in-memory copy of the whole file that keeps every line as it
// was (comments, blank lines, odd spacing, lines of no known form), loads the file on first
// use and writes it back only when a value really changed. Texts are Windows-1252 on disk.
//
// Shared files: every change is made under a lock named after the file (other processes
// and other objects on the same file wait), on a fresh copy of the file read under that lock,
// and the lock is held until the change is saved. Saves replace the file atomically; a failed
// save raises EFCreateError, leaves the old file as it was and keeps the changes pending.
class TFastIniFile {
public:
    // The retry policy bounds the waits for a locked file (every 10 ms up to 10000 ms).
    explicit TFastIniFile(const QString& fileName, const TRetryPolicy& retry = DefaultRetry());
    // Saves pending changes; a failure here is logged, never raised: call UpdateFile() first
    // to learn it.
    ~TFastIniFile();
    TFastIniFile(const TFastIniFile&) = delete;
    TFastIniFile& operator=(const TFastIniFile&) = delete;

    static TRetryPolicy DefaultRetry();

    QString FileName() const { return m_fileName; }
    // On by default: a ";" outside double quotes starts a comment that reads do not return.
    void SetStripComments(bool strip) { m_stripComments = strip; }
    bool Modified() const { return m_modified; }
    // Saves give the file exactly this mode (e.g. 0600 for a file holding secrets); without
    // one a new file follows the umask and an existing one keeps its mode.
    void SetFileMode(std::optional<mode_t> mode) { m_fileMode = mode; }

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue);
    // Section, key and value must not hold a line break or a zero character, nor the key an
    // "=": such a write would break the file and raises Exception instead.
    void WriteString(const QString& section, const QString& key, const QString& value);
    QStringList ReadSection(const QString& section);
    QStringList ReadSections();
    QStringList ReadSectionValues(const QString& section);
    bool SectionExists(const QString& section);
    bool ValueExists(const QString& section, const QString& key);
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);
    void UpdateFile() { SaveIfModified(); }

    // Typed values as the class library reads and writes them: integers in decimal (a "0x"
    // prefix reads as hex), Booleans as 1 and 0 (any non-zero number reads as true), floats
    // and dates in the German format; anything that does not convert gives the default.
    int ReadInteger(const QString& section, const QString& key, int defaultValue);
    void WriteInteger(const QString& section, const QString& key, int value);
    bool ReadBool(const QString& section, const QString& key, bool defaultValue);
    void WriteBool(const QString& section, const QString& key, bool value);
    double ReadFloat(const QString& section, const QString& key, double defaultValue);
    void WriteFloat(const QString& section, const QString& key, double value);
    TDateTime ReadDate(const QString& section, const QString& key, TDateTime defaultValue);
    void WriteDate(const QString& section, const QString& key, TDateTime value);
    TDateTime ReadDateTime(const QString& section, const QString& key, TDateTime defaultValue);
    void WriteDateTime(const QString& section, const QString& key, TDateTime value);
    TDateTime ReadTime(const QString& section, const QString& key, TDateTime defaultValue);
    void WriteTime(const QString& section, const QString& key, TDateTime value);

    // Drops all lines; nothing is loaded or modified afterwards.
    void Clear();
    // Loads the file when it exists (else starts empty).
    void LoadFile();
    void SaveIfModified();
    // First by count (the longer list is greater), then line by line, case-sensitive.
    static int CompareLists(const QStringList& a, const QStringList& b);

private:
    void ensureLoaded();
    // Takes the file's lock and rereads the file before the first change.
    void beginChange();
    void releaseLock();

    QString m_fileName;
    TRetryPolicy m_retry;
    TIniItems m_items;
    std::unique_ptr<TNamedMutex> m_lock;
    bool m_loaded = false;
    bool m_modified = false;
    bool m_stripComments = true;
    std::optional<mode_t> m_fileMode;
};

} // namespace qn
