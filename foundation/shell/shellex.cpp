/*
 * Opens files and web targets on a single worker thread through TShellOpener; ShellOpen and
 * ResolveOpenProgram reach it through one process-wide instance. A call first checks the target
 * with CheckShellTarget. It then resolves the program from the per-extension choice file or, when
 * asked, from the GUI hooks. Finally it queues a TShellThreadJob in a one-thread pool, so jobs run
 * in the order they were queued. The choice file is a name=value list read and written in
 * Windows-1252 through TStringList.
 */
#include "foundation/shell/shellex.h"

#include "foundation/shell/shelltarget.h"
#include "foundation/files/stringlist.h"
#include "foundation/text/win1252.h"
#include "platform/system/systemfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

namespace qn {

Q_DECLARE_LOGGING_CATEGORY(lcShell)

namespace {

// The file is a name=value list in the system's ANSI code page; unreadable counts as empty.
TStringList ReadChoices(const QString& path)
{
    TStringList list;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        list.SetText(Win1252::decode(file.readAll()));
    return list;
}

// Replaced atomically; a failed save leaves the old file.
bool StoreChoice(const QString& path, const QString& extension, const QString& program)
{
    TStringList list = ReadChoices(path);
    // Reading the file first keeps the other extensions' entries; SetValue then sets the entry for
    // this extension.
    list.SetValue(extension, program);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(Win1252::encode(list.Text()));
    // Only commit replaces the file; if it is never reached, QSaveFile discards the temporary
    // copy.
    return file.commit();
}

// The target's extension in lower case with its dot; empty without one.
QString ExtensionKey(const QString& target)
{
    // suffix is the text after the last dot: "NOTES.TxT" gives ".txt", "a.tar.gz" gives ".gz", and
    // "tool" gives an empty key.
    const QString suffix = QFileInfo(target).suffix();
    return suffix.isEmpty() ? QString() : u'.' + suffix.toLower();
}

} // namespace

QString OpenFileExPath()
{
    const QString folder = QDir(SystemFolders::configDir()).filePath(QStringLiteral("PLUGINS"));
    // mkpath runs on every call, so callers can write the returned file at once.
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("OpenFileEx.txt"));
}

TShellOpener::TShellOpener(std::shared_ptr<IShellLauncher> launcher)
    : m_launcher(std::move(launcher))
{
}

TShellOpener& TShellOpener::Process()
{
    // A function-local static, built once on first use with the default launcher.
    static TShellOpener opener;
    return opener;
}

void TShellOpener::SetProgramChoice(AskHook ask, ChooseHook choose)
{
    m_ask = std::move(ask);
    m_choose = std::move(choose);
}

void TShellOpener::SetFailureHandler(ShellFailureHandler handler)
{
    m_onFailure = std::move(handler);
}

quint8 TShellOpener::ShellOpen(const QString& operation, const QString& target, bool ask)
{
    // Refusals known now are told to the caller at once; the job checks again when it runs.
    const TShellTarget checked = CheckShellTarget(target);
    if (!checked.allowed) {
        qCWarning(lcShell) << "not opened:" << target << ":" << checked.refusal;
        return kShellRefused;
    }
    // The result of QueueShellJob is dropped, so a cancelled pick still reports kShellQueued.
    QueueShellJob(operation, target, ask);
    return kShellQueued;
}

bool TShellOpener::QueueShellJob(const QString& operation, const QString& target, bool ask)
{
    const TOpenProgram resolved = ResolveOpenProgram(target, ask);
    if (resolved.cancelled)
        return false;
    m_pool.AddJob(std::make_unique<TShellThreadJob>(operation, target, resolved.program, m_launcher, m_onFailure));
    return true;
}

TOpenProgram TShellOpener::ResolveOpenProgram(const QString& target, bool ask)
{
    TOpenProgram result;
    // Web targets leave program empty and never read the choice file or ask the user.
    if (IsURLTarget(target))
        return result;

    const QString key = ExtensionKey(target);
    const QString choiceFile = OpenFileExPath();
    if (!key.isEmpty() && QFileInfo::exists(choiceFile))
        result.program = ReadChoices(choiceFile).Values(key);

    // m_ask is called last, and only when asking is allowed and both hooks are set.
    if (!ask || !m_ask || !m_choose || !m_ask())
        return result;
    // The chooser starts in the folder of the preset program, or with no folder when there is no
    // preset.
    const QString startFolder = result.program.isEmpty() ? QString() : QFileInfo(result.program).absolutePath();
    const std::optional<QString> pick = m_choose(result.program, startFolder);
    if (!pick) {
        result.cancelled = true;
        return result;
    }
    // The pick is used for this call even when it cannot be stored.
    if (!key.isEmpty())
        StoreChoice(choiceFile, key, *pick);
    result.program = *pick;
    return result;
}

quint8 ShellOpen(const QString& operation, const QString& target, bool ask)
{
    return TShellOpener::Process().ShellOpen(operation, target, ask);
}

TOpenProgram ResolveOpenProgram(const QString& target, bool ask)
{
    return TShellOpener::Process().ResolveOpenProgram(target, ask);
}

} // namespace qn
