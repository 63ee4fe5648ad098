/*
 * Reads and writes single settings of section MODE in UserMode.INI. Each call opens a
 * TFastIniFile, does one read or write and, for writes, saves with UpdateFile. g_folder, guarded
 * by g_mutex, is the folder that an empty folder argument resolves to; while it is empty, the
 * configuration folder is used instead. Writes go through writeCycle and reads through readCycle,
 * which catch every std::exception, log it to lcUserMode and turn it into false or a fallback
 * value. Texts are wrapped in double quotes by quoted and unwrapped by unquoted, so blanks and
 * semicolons inside a value survive the INI format.
 */
#include "foundation/ini/usermode.h"

#include "foundation/base/exception.h"
#include "foundation/files/fileretry.h"
#include "foundation/files/folders.h"
#include "platform/system/systemfolders.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>
#include <mutex>

namespace qn {

Q_LOGGING_CATEGORY(lcUserMode, "qn.usermode")

namespace {

const QString kFileName = QStringLiteral("UserMode.INI");
const QString kSection = QStringLiteral("MODE");
// The file holds the enciphered pass phrase.
constexpr mode_t kFileMode = 0600;

// Shared by SetUserModeFolder and UserModeFolder to guard g_folder.
std::mutex g_mutex;
QString g_folder;

QString configFolder()
{
    // SetUserModeFolder calls this while holding g_mutex. Because std::mutex is not recursive,
    // calling UserModeFolder from there instead would deadlock.
    return AddTrailingSeparator(SystemFolders::configDir());
}

QString folderFor(const QString& folder)
{
    return folder.isEmpty() ? UserModeFolder() : AddTrailingSeparator(folder);
}

QString quoted(const QString& value)
{
    QString inner = value;
    // Example: say "hi" becomes "say ""hi""".
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

// The text inside the leading quotes, doubled quotes made one; anything after the closing
// quote is dropped.
QString unquoted(const QString& value)
{
    QString out;
    // Starts at 1 to skip the opening quote, since callers pass only values that begin with one.
    // Example: "a""b" x gives a"b.
    for (qsizetype i = 1; i < value.size(); ++i) {
        if (value.at(i) == u'"') {
            if (i + 1 < value.size() && value.at(i + 1) == u'"') {
                out += u'"';
                ++i;
                continue;
            }
            break;
        }
        out += value.at(i);
    }
    return out;
}

// Runs one write cycle; false when anything failed.
template <typename Write>
bool writeCycle(const QString& key, const QString& folder, Write write)
{
    if (key.isEmpty())
        return false;
    try {
        // A fresh machine has no settings folder yet.
        const QString target = folderFor(folder);
        // ForceFolder's result is checked only when the folder is missing.
        if (!QFileInfo(target).isDir() && !ForceFolder(target))
            throw EInOutError(QStringLiteral("Verzeichnis %1 kann nicht erstellt werden").arg(target), ENOENT);
        const auto ini = OpenUserModeIni(folder);
        write(*ini);
        ini->UpdateFile();
        return true;
    } catch (const std::exception& e) {
        qCWarning(lcUserMode) << "setting" << key << "not saved:" << e.what();
        return false;
    }
}

template <typename T, typename Read>
T readCycle(const QString& key, T defaultValue, const QString& folder, Read read)
{
    if (key.isEmpty())
        return defaultValue;
    try {
        // Reads never create the folder. Any exception raised while opening or reading yields the
        // fallback value.
        const auto ini = OpenUserModeIni(folder);
        return read(*ini);
    } catch (const std::exception& e) {
        qCWarning(lcUserMode) << "setting" << key << "not read:" << e.what();
        return defaultValue;
    }
}

} // namespace

QString UserModeFolder()
{
    std::lock_guard lock(g_mutex);
    return g_folder.isEmpty() ? configFolder() : g_folder;
}

void SetUserModeFolder(const QString& folder)
{
    const QString target = AddTrailingSeparator(folder);
    std::lock_guard lock(g_mutex);
    // Copies only on a real change to a non-empty folder that has no file of its own, so an
    // existing file is never overwritten. ForceFolder and the copy run under the lock, so
    // concurrent callers wait.
    if (target != g_folder && !target.isEmpty() && !QFileInfo::exists(target + kFileName)) {
        try {
            ForceFolder(target);
            QByteArray content;
            if (LoadStreamFromFileRetry(content, configFolder() + kFileName))
                SaveStreamToFileRetry(content, target + kFileName, kFileMode);
        } catch (const std::exception&) {
            // Nothing to copy or no room for it: the folder starts without settings.
        }
    }
    // Set even when the copy failed. An empty target makes UserModeFolder fall back to the
    // configuration folder.
    g_folder = target;
}

std::unique_ptr<TFastIniFile> OpenUserModeIni(const QString& folder)
{
    auto ini = std::make_unique<TFastIniFile>(folderFor(folder) + kFileName);
    // Tests show that a file made readable by group and others is owner-only again after the next
    // write.
    ini->SetFileMode(kFileMode);
    return ini;
}

bool WriteUserModeString(const QString& key, const QString& value, const QString& folder)
{
    return writeCycle(key, folder, [&](TFastIniFile& ini) { ini.WriteString(kSection, key, quoted(value)); });
}

bool WriteUserModeInteger(const QString& key, int value, const QString& folder)
{
    return writeCycle(key, folder, [&](TFastIniFile& ini) { ini.WriteInteger(kSection, key, value); });
}

bool WriteUserModeBool(const QString& key, bool value, const QString& folder)
{
    return writeCycle(key, folder, [&](TFastIniFile& ini) { ini.WriteBool(kSection, key, value); });
}

QString ReadUserModeString(const QString& key, const QString& defaultValue, const QString& folder, bool writeBack)
{
    // An empty key gives an empty text, not defaultValue.
    if (key.isEmpty())
        return {};
    // The fallback passed to readCycle is an empty text, so a failed open or read yields "".
    // defaultValue only reaches ReadString when the file can be read.
    QString value = readCycle(key, QString(), folder, [&](TFastIniFile& ini) { return ini.ReadString(kSection, key, defaultValue); });
    // Only a value stored with a leading quote is unquoted; a value stored without quotes is
    // returned as read.
    if (value.startsWith(u'"'))
        value = unquoted(value);
    // Writing back stores the value quoted. A missing key is thereby created with the default, and
    // an unquoted value gets quotes.
    if (writeBack)
        WriteUserModeString(key, value, folder);
    return value;
}

int ReadUserModeInteger(const QString& key, int defaultValue, const QString& folder, bool writeBack)
{
    // With writeBack the result is stored even when it is the default, which adds the key when it
    // was missing.
    const int value = readCycle(key, defaultValue, folder, [&](TFastIniFile& ini) { return ini.ReadInteger(kSection, key, defaultValue); });
    if (writeBack)
        WriteUserModeInteger(key, value, folder);
    return value;
}

bool ReadUserModeBool(const QString& key, bool defaultValue, const QString& folder, bool writeBack)
{
    const bool value = readCycle(key, defaultValue, folder, [&](TFastIniFile& ini) { return ini.ReadBool(kSection, key, defaultValue); });
    if (writeBack)
        WriteUserModeBool(key, value, folder);
    return value;
}

int ReadUserModeIntegerZero(const QString& key, const QString& folder, bool writeBack)
{
    return ReadUserModeInteger(key, 0, folder, writeBack);
}

} // namespace qn
