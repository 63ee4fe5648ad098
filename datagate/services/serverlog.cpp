/*
 * Keeps datagate's optional log in a process-wide TThreadStrings that exists only after Enable.
 * Every function takes the same mutex, so Log, Save and ResetForTests see either no log or the
 * whole loaded one. Save writes all lines as Windows-1252 with CR LF.
 */
#include "datagate/services/serverlog.h"

#include "foundation/text/dateformat.h"
#include "foundation/text/datetime.h"
#include "foundation/text/win1252.h"
#include "platform/system/systemfolders.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace qn {

namespace {

// Guards logLines. A null logLines means logging is off, and Log then drops its text.
std::mutex enableLock;
std::unique_ptr<TThreadStrings> logLines;

} // namespace

QString TServerLog::FilePath()
{
    const QString folder = SystemFolders::commonDocuments() + QStringLiteral("/QN-ClientRoot");
    QDir().mkpath(folder);
    return folder + QStringLiteral("/QNCSLOG.TXT");
}

void TServerLog::Enable()
{
    std::lock_guard guard(enableLock);
    if (logLines)
        return;
    auto lines = std::make_unique<TThreadStrings>();
    QFile file(FilePath());
    if (file.open(QIODevice::ReadOnly)) {
        // A trailing CR LF leaves an empty last element, which is removed so it is not counted as
        // a line.
        QStringList loaded = Win1252::decode(file.readAll()).split(QStringLiteral("\r\n"));
        if (!loaded.isEmpty() && loaded.last().isEmpty())
            loaded.removeLast();
        // A file over the limit is dropped entirely: 10001 lines load as none, 10000 load in full.
        if (loaded.size() <= kMaxLinesKept)
            lines->SetLines(loaded);
    }
    logLines = std::move(lines);
}

bool TServerLog::Enabled()
{
    std::lock_guard guard(enableLock);
    return logLines != nullptr;
}

void TServerLog::Log(const QString& text)
{
    std::lock_guard guard(enableLock);
    if (!logLines)
        return;
    QString line = DateTimeToStr(Now()) + u'=' + text;
    // replace edits line in place before Add, so a multi-line SQL text becomes one log line.
    logLines->Add(line.replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
}

bool TServerLog::Save()
{
    std::lock_guard guard(enableLock);
    if (!logLines)
        return false;
    QByteArray bytes;
    for (const QString& line : logLines->Lines())
        bytes += Win1252::encode(line) + "\r\n";
    QSaveFile file(FilePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Permissions are set on the temporary file and again on the final path after commit.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(bytes);
    if (!file.commit())
        return false;
    return QFile::setPermissions(FilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TServerLog::ResetForTests()
{
    std::lock_guard guard(enableLock);
    logLines.reset();
}

} // namespace qn
