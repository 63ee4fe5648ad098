/*
 * Builds a freedesktop launcher entry for the program. DesktopFolder picks the target folder, and
 * ShortcutArguments derives the shortcut's arguments from the program's own first three.
 * CreateDesktopShortcut quotes the program and each argument with QuoteExecArgument into one Exec
 * line, writes the entry atomically and then sets its mode. Each failure is carried as an
 * errno-style code and reported as one German message that names the path.
 */
#include "phonedesk/desktopshortcut.h"

#include "foundation/files/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cstring>

namespace qn {

QString DesktopFolder()
{
    const QString overridden = qEnvironmentVariable("QN_DESKTOP_DIR");
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString QuoteExecArgument(const QString& argument)
{
    // Any one of these characters makes the whole argument quoted. An empty argument is quoted
    // too, so it stays a word of its own as "" instead of vanishing from the Exec line.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    const bool quote = argument.isEmpty()
                    || std::any_of(argument.begin(), argument.end(), [](QChar c) { return reserved.contains(c); });
    QString text;
    for (QChar c : argument) {
        // Only these four take a backslash, and only inside quotes. All four are reserved, so an
        // unquoted argument never holds one.
        if (quote && (c == u'"' || c == u'`' || c == u'$' || c == u'\\'))
            text += u'\\';
        text += c;
    }
    // Example: "/opt/a$b/x" is quoted because of "$". The "$" gets one backslash, which the last
    // step doubles, giving "/opt/a\\$b/x" in double quotes.
    if (quote)
        text = u'"' + text + u'"';
    // Percent signs are doubled whether or not the argument is quoted: "/opt/100%/x" has nothing
    // reserved and becomes /opt/100%%/x.
    text.replace(u'%', QStringLiteral("%%"));
    // The file's own string escape comes last.
    text.replace(u'\\', QStringLiteral("\\\\"));
    return text;
}

QStringList ShortcutArguments(const QStringList& programArguments)
{
    const QString first = programArguments.value(0);
    if (first.isEmpty())
        return {};
    // cleanPath drops ".." steps, and a relative path is taken against the current folder:
    // "/srv/a/../b" gives "/srv/b/".
    QString folder = QDir::cleanPath(QFileInfo(first).absoluteFilePath());
    if (!folder.endsWith(u'/'))
        folder += u'/';
    // The second and third arguments are joined with a blank and split again, so blanks inside
    // them separate words and double quotes group them. An empty one adds no word, and a fourth
    // argument is never read.
    const QString rest = programArguments.value(1) + u' ' + programArguments.value(2);
    return QStringList{folder} + QProcess::splitCommand(rest);
}

namespace {

QString ExecLine(const QString& program, const QStringList& arguments)
{
    QStringList words{QuoteExecArgument(program)};
    for (const QString& argument : arguments)
        words << QuoteExecArgument(argument);
    return words.join(u' ');
}

} // namespace

bool CreateDesktopShortcut(const QString& program, const QStringList& arguments, const QString& linkName,
                           QString* errorText, const QString& folder)
{
    QString name = linkName;
    // Double quotes are removed and the blanks around the name trimmed, so "\"QN-Tapi \"" gives
    // the file QN-Tapi.desktop.
    name.remove(u'"');
    name = name.trimmed();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".desktop"));
    const QByteArray entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nPath=%3\n"
                                            "Icon=%4\nTerminal=false\n")
                                 .arg(name, ExecLine(program, arguments),
                                      QFileInfo(program).absolutePath(), QStringLiteral("phone"))
                                 .toUtf8();
    // An empty folder reports ENOENT without touching the disk. Otherwise the writer's result is
    // taken as an errno-style code, with 0 meaning written.
    int error = folder.isEmpty() ? ENOENT : TAtomicFileWriter::replace(path, entry);
    // Owner read, write and execute, and read and execute for group and others, which is mode
    // 0755. A failed chmod after a good write is reported as EPERM.
    if (error == 0 && !QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                       | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                                       | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                       | QFileDevice::ExeOther))
        error = EPERM;
    // errorText may be null, and it is only written on failure, so a caller's earlier text stays
    // after a success.
    if (error != 0 && errorText) {
        *errorText = QStringLiteral("Die Verknüpfung konnte nicht erzeugt werden:<br>%1<br>%2")
                         .arg(path, QString::fromLocal8Bit(std::strerror(error)));
    }
    return error == 0;
}

} // namespace qn
