#include "foundation/shell/shelltarget.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace qn {

namespace {

const char* const kUrlPrefixes[] = {"http:", "https:",   "ftp:",  "telnet:", "gopher:", "prospero:",
                                    "nntp:", "wais:",    "mailto:", "news:", "www.",    "ftp."};

bool StartsWith(const QString& text, const char* prefix)
{
    return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

// Files that run code when "opened" rather than showing a document.
const char* const kProgramSuffixes[] = {"exe", "com", "bat", "cmd", "scr", "pif", "msi", "lnk", "vbs", "vbe",
                                        "js",  "jse", "wsf", "ps1", "sh",  "bash", "csh", "ksh", "zsh", "desktop",
                                        "jar", "appimage", "run", "bin", "py", "pl",  "rb",  "cpl", "reg"};

const char* const kProgramMimeTypes[] = {
    "application/x-executable",  "application/x-sharedlib",   "application/x-pie-executable",
    "application/x-shellscript", "application/x-desktop",     "application/x-ms-dos-executable",
    "application/x-msdownload",  "application/x-msi",         "application/x-bat",
    "application/java-archive",  "application/vnd.appimage",  "application/x-ms-shortcut",
};

bool IsProgramFile(const QFileInfo& file)
{
    if (file.isExecutable())
        return true;
    const QString suffix = file.suffix();
    for (const char* s : kProgramSuffixes) {
        if (suffix.compare(QLatin1String(s), Qt::CaseInsensitive) == 0)
            return true;
    }
    // The content decides too: an executable renamed to ".pdf" stays an executable.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchContent);
    for (const char* name : kProgramMimeTypes) {
        if (type.inherits(QLatin1String(name)))
            return true;
    }
    return false;
}

TShellTarget Refused(const QString& why)
{
    return {false, {}, why};
}

TShellTarget CheckUrl(const QString& target)
{
    if (StartsWith(target, "http:") || StartsWith(target, "https:") || StartsWith(target, "mailto:"))
        return {true, target, {}};
    if (StartsWith(target, "www."))
        return {true, QStringLiteral("http://") + target, {}};
    for (const char* prefix : kUrlPrefixes) {
        if (StartsWith(target, prefix))
            return Refused(QStringLiteral("only http, https and mailto targets are opened"));
    }
    return {true, QStringLiteral("mailto:") + target, {}}; // a bare mail address
}

} // namespace

bool IsURLTarget(const QString& target)
{
    for (const char* prefix : kUrlPrefixes) {
        if (StartsWith(target, prefix))
            return true;
    }
    // The scheme decides first: a text with another scheme, a drive or a folder in it is no
    // bare mail address, whatever "@" it holds.
    if (target.contains(u':') || target.contains(u'/') || target.contains(u'\\'))
        return false;
    return target.contains(u'@');
}

TShellTarget CheckShellTarget(const QString& target)
{
    if (target.isEmpty())
        return Refused(QStringLiteral("empty target"));
    if (IsURLTarget(target))
        return CheckUrl(target);

    const QFileInfo file(target);
    if (!file.exists())
        return Refused(QStringLiteral("file not found"));
    if (!file.isDir() && IsProgramFile(file))
        return Refused(QStringLiteral("programs are not opened"));
    // An absolute path never looks like an option to the opener.
    return {true, file.absoluteFilePath(), {}};
}

} // namespace qn
