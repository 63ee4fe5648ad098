/*
 * Implements TFastIniFile on top of TIniItems. Reads load the whole file once and answer from that
 * copy; writes take a named mutex for the file, reread it, change the copy and set m_modified only
 * when a line really changed. SaveIfModified writes the copy back atomically and only then
 * releases the lock, so the lock spans the reread, every change and the save. Texts become
 * Windows-1252 bytes at the edge, and the typed reads and writes go through ReadString and
 * WriteString.
 */
#include "foundation/ini/fastinifile.h"

#include "foundation/files/atomicfile.h"
#include "foundation/text/dateformat.h"
#include "foundation/text/dateparse.h"
#include "foundation/base/exception.h"
#include "foundation/files/fileretry.h"
#include "foundation/text/floatformat.h"
#include "foundation/text/numbertext.h"
#include "foundation/text/win1252.h"
#include "platform/processes/namedmutex.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

namespace qn {

Q_LOGGING_CATEGORY(lcIni, "qn.ini")

namespace {

QByteArray ansi(const QString& text)
{
    return Win1252::encode(text);
}

// One lock per file, whatever path spelling the callers use.
QString lockNameOf(const QString& fileName)
{
    // The absolute, cleaned path is hashed so that a relative and an absolute spelling of one file
    // share a lock; the SHA-1 hex, cut to 32 characters, gives a name of fixed length without path
    // separators.
    const QString path = QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
    return QStringLiteral("ini-") + QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(32));
}

bool breaksALine(const QString& text)
{
    // A CR, an LF or a zero character would end a line in the file, so WriteString refuses them.
    return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(0));
}

// The class library's typed reads: the default when the text is missing or does not convert.
template <typename Convert>
double readConverted(TFastIniFile& ini, const QString& section, const QString& key, double defaultValue, Convert convert)
{
    // The converter gets the stored text, an empty one when the key is missing, and the default
    // stands whenever it returns false.
    double value = defaultValue;
    return convert(ini.ReadString(section, key, QString()), value) ? value : defaultValue;
}

int timeoutOf(const TRetryPolicy& retry)
{
    // With DefaultRetry, 1000 attempts of 10 ms give a lock timeout of 10000 ms.
    return static_cast<int>(retry.attempts * retry.delay.count());
}

} // namespace

TRetryPolicy TFastIniFile::DefaultRetry()
{
    return TRetryPolicy{1000, std::chrono::milliseconds(10), {}};
}

TFastIniFile::TFastIniFile(const QString& fileName, const TRetryPolicy& retry)
    : m_fileName(fileName), m_retry(retry)
{
}

TFastIniFile::~TFastIniFile()
{
    try {
        // An exception leaving a destructor would end the program, so it is logged; the lock is
        // released afterwards in every case, including after a write that changed nothing.
        SaveIfModified();
    } catch (const std::exception& e) {
        qCWarning(lcIni) << "settings not saved:" << e.what();
    }
    releaseLock();
}

void TFastIniFile::Clear()
{
    m_items.Clear();
    // With m_loaded reset the next read loads the file again; a held lock stays held.
    m_loaded = false;
    m_modified = false;
}

void TFastIniFile::LoadFile()
{
    QByteArray bytes;
    // An empty file name or a file that cannot be read gives an empty copy; either way the file
    // counts as loaded, so reads do not retry it.
    if (!m_fileName.isEmpty() && LoadStreamFromFileRetry(bytes, m_fileName, m_retry))
        m_items.LoadFromBytes(bytes);
    else
        m_items.Clear();
    m_loaded = true;
}

void TFastIniFile::ensureLoaded()
{
    if (!m_loaded)
        LoadFile();
}

void TFastIniFile::beginChange()
{
    // A lock already held means this object has begun a change and may hold pending edits, so
    // nothing is reread.
    if (m_lock && m_lock->isLocked())
        return;
    if (!m_lock)
        m_lock = std::make_unique<TNamedMutex>(lockNameOf(m_fileName));
    // Waits up to timeoutOf(m_retry) milliseconds, then raises EFCreateError with EBUSY.
    if (!m_lock->lock(timeoutOf(m_retry)))
        throw EFCreateError(QStringLiteral("Datei %1 kann nicht ge\u00f6ffnet werden").arg(m_fileName), EBUSY);
    // Another program may have changed the file since we read it: change the current state.
    if (!m_modified)
        LoadFile();
}

void TFastIniFile::releaseLock()
{
    if (m_lock)
        m_lock->unlock();
}

void TFastIniFile::SaveIfModified()
{
    // Without changes nothing is written and a held lock stays held until the destructor.
    if (!m_modified)
        return;
    // On failure the exception leaves m_modified set and the lock held, so a later UpdateFile can
    // try again.
    if (const int error = TAtomicFileWriter::replace(m_fileName, m_items.SaveToBytes(), m_fileMode))
        throw EFCreateError(QStringLiteral("Datei %1 kann nicht erstellt werden").arg(m_fileName), error);
    m_modified = false;
    // Released only after a successful save, so no other writer gets in between the reread and the
    // save.
    releaseLock();
}

QString TFastIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue)
{
    ensureLoaded();
    QByteArray value;
    // Reads take no lock and answer from the copy loaded earlier.
    if (!m_items.Value(ansi(section), ansi(key), value))
        return defaultValue;
    return Win1252::decode(m_stripComments ? TIniItems::WithoutComment(value) : value);
}

void TFastIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    // Checked first, so even a call meant to erase a section raises for a bad name.
    if (breaksALine(section) || breaksALine(key) || breaksALine(value) || key.contains(u'='))
        throw Exception(QStringLiteral("Ung\u00fcltiger Wert f\u00fcr %1 in %2").arg(key, m_fileName));
    // Example: WriteString("Main", "", "") erases [Main]; an empty key with a value is ignored,
    // and with an empty section too the call only saves pending changes.
    if (key.isEmpty()) {
        // The class library's way to erase a section: an empty key and an empty value.
        if (!value.isEmpty())
            return;
        if (section.isEmpty())
            UpdateFile();
        else
            EraseSection(section);
        return;
    }
    // The lock comes before loading, so the copy changed is the one read under the lock.
    beginChange();
    ensureLoaded();
    // Writing the value a key already has leaves m_modified unset, so no save follows.
    if (m_items.SetValue(ansi(section), ansi(key), ansi(value), m_stripComments))
        m_modified = true;
}

QStringList TFastIniFile::ReadSection(const QString& section)
{
    ensureLoaded();
    QStringList keys;
    for (const QByteArray& key : m_items.SectionKeys(ansi(section)))
        keys.append(Win1252::decode(key));
    return keys;
}

QStringList TFastIniFile::ReadSections()
{
    ensureLoaded();
    QStringList names;
    for (const QByteArray& name : m_items.SectionNames())
        names.append(Win1252::decode(name));
    return names;
}

QStringList TFastIniFile::ReadSectionValues(const QString& section)
{
    QStringList lines;
    for (const QString& key : ReadSection(section))
        lines.append(key + u'=' + ReadString(section, key, QString()));
    return lines;
}

bool TFastIniFile::SectionExists(const QString& section)
{
    return !ReadSection(section).isEmpty();
}

bool TFastIniFile::ValueExists(const QString& section, const QString& key)
{
    // Key names match without regard to case.
    return ReadSection(section).contains(key, Qt::CaseInsensitive);
}

void TFastIniFile::EraseSection(const QString& section)
{
    beginChange();
    ensureLoaded();
    if (m_items.EraseSection(ansi(section)))
        m_modified = true;
}

void TFastIniFile::DeleteKey(const QString& section, const QString& key)
{
    beginChange();
    ensureLoaded();
    if (m_items.DeleteKey(ansi(section), ansi(key)))
        m_modified = true;
}

int TFastIniFile::CompareLists(const QStringList& a, const QStringList& b)
{
    // Example: {"a","b"} is greater than {"z"} by count alone; for equal counts the first unequal
    // line decides, and "B" sorts before "a" case-sensitively.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (const int result = a.at(i).compare(b.at(i), Qt::CaseSensitive))
            return result;
    }
    return 0;
}

int TFastIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue)
{
    QString text = ReadString(section, key, QString());
    // Example: "0x1F" becomes "$1F", the form StrToIntDef reads as hex; "0x" alone is left as it
    // is.
    if (text.size() > 2 && text.at(0) == u'0' && (text.at(1) == u'x' || text.at(1) == u'X'))
        text = u'$' + text.mid(2);
    return StrToIntDef(text, defaultValue);
}

void TFastIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    // Each typed write goes through WriteString, so it takes the same checks and lock.
    WriteString(section, key, IntToStr(value));
}

bool TFastIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue)
{
    // The default goes in as 1 or 0, so a missing key returns it unchanged, and any non-zero
    // number such as 2 reads as true.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TFastIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TFastIniFile::ReadFloat(const QString& section, const QString& key, double defaultValue)
{
    return readConverted(*this, section, key, defaultValue, [](const QString& text, double& value) { return TryStrToFloat(text, value); });
}

void TFastIniFile::WriteFloat(const QString& section, const QString& key, double value)
{
    WriteString(section, key, FloatToStr(value));
}

TDateTime TFastIniFile::ReadDate(const QString& section, const QString& key, TDateTime defaultValue)
{
    return readConverted(*this, section, key, defaultValue, [](const QString& text, double& value) { return TryStrToDate(text, value); });
}

void TFastIniFile::WriteDate(const QString& section, const QString& key, TDateTime value)
{
    WriteString(section, key, DateToStr(value));
}

TDateTime TFastIniFile::ReadDateTime(const QString& section, const QString& key, TDateTime defaultValue)
{
    return readConverted(*this, section, key, defaultValue, [](const QString& text, double& value) { return TryStrToDateTime(text, value); });
}

void TFastIniFile::WriteDateTime(const QString& section, const QString& key, TDateTime value)
{
    WriteString(section, key, DateTimeToStr(value));
}

TDateTime TFastIniFile::ReadTime(const QString& section, const QString& key, TDateTime defaultValue)
{
    return readConverted(*this, section, key, defaultValue, [](const QString& text, double& value) { return TryStrToTime(text, value); });
}

void TFastIniFile::WriteTime(const QString& section, const QString& key, TDateTime value)
{
    WriteString(section, key, TimeToStr(value));
}

} // namespace qn
