#include "platform/system/systemfolders.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <sys/stat.h>
#include <unistd.h>

namespace qn::SystemFolders {

namespace {

// Empty when the variable is unset or empty.
QString fromEnv(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString() : QDir::cleanPath(value);
}

QString homeFallback(const char* xdgVar, const QString& underHome)
{
    const QString xdg = qEnvironmentVariable(xdgVar);
    if (!xdg.isEmpty())
        return QDir::cleanPath(xdg);
    return QDir::cleanPath(QDir::homePath() + u'/' + underHome);
}

QString perUserTmp()
{
    return QStringLiteral("/tmp/qn-%1").arg(::getuid());
}

// Creates the folder 0700 when missing. Returns why it is refused (someone else's, a link,
// no folder, not to be made private), or an empty text when it can be used.
QString privateFolderProblem(const QString& path, const QByteArray& native)
{
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) {
        if (!QDir().mkpath(path))
            return QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(path);
        ::chmod(native.constData(), 0700);
        if (::lstat(native.constData(), &st) != 0)
            return QStringLiteral("Der Ordner %1 kann nicht gelesen werden.").arg(path);
    }
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("Der Ordner %1 ist ein symbolischer Verweis und wird nicht benutzt.").arg(path);
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("%1 ist kein Ordner.").arg(path);
    if (st.st_uid != ::getuid())
        return QStringLiteral("Der Ordner %1 gehört einem anderen Benutzer (uid %2) und wird nicht benutzt.")
            .arg(path)
            .arg(st.st_uid);
    if ((st.st_mode & 0077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return QStringLiteral("Der Ordner %1 kann nicht nur für seinen Besitzer freigegeben werden.").arg(path);
    return {};
}

bool ensurePrivateFolder(const QString& path)
{
    return privateFolderProblem(path, QFile::encodeName(path)).isEmpty();
}

// The runtime folder as the environment names it now. Channels look it up for every
// exchange, so each thread keeps the cleaned path and makes it again only when the variables
// change; the folder itself is still checked on every lookup.
struct TRuntimeFolder {
    QByteArray ownVariable;
    QByteArray xdgVariable;
    QString path;
    QByteArray native;
};

TRuntimeFolder makeRuntimeFolder(const QByteArray& own, const QByteArray& xdg)
{
    QString path;
    if (!own.isEmpty())
        path = QDir::cleanPath(QString::fromLocal8Bit(own));
    else
        path = xdg.isEmpty() ? perUserTmp() : QDir::cleanPath(QString::fromLocal8Bit(xdg)) + QStringLiteral("/qn");
    return {own, xdg, path, QFile::encodeName(path)};
}

// Set when this thread's kept folder has ended. A thread's objects of thread storage end in
// the reverse order of their making, and the main thread's all end before the static objects:
// a destructor that runs after it (a static connection telling its datagate goodbye at exit)
// still looks the folder up, and gets it made anew. A plain flag stays readable until the
// thread is gone.
thread_local bool keptFolderEnded = false;

struct TKeptRuntimeFolder {
    TRuntimeFolder folder;
    bool made = false;
    ~TKeptRuntimeFolder() { keptFolderEnded = true; }
};

TRuntimeFolder runtimeFolder()
{
    const QByteArray own = qgetenv("QN_RUNTIME_DIR");
    const QByteArray xdg = own.isEmpty() ? qgetenv("XDG_RUNTIME_DIR") : QByteArray();
    if (keptFolderEnded)
        return makeRuntimeFolder(own, xdg);
    thread_local TKeptRuntimeFolder kept;
    if (!kept.made || own != kept.folder.ownVariable || xdg != kept.folder.xdgVariable) {
        kept.folder = makeRuntimeFolder(own, xdg);
        kept.made = true;
    }
    return kept.folder;
}

} // namespace

QString commonDocuments()
{
    const QString env = fromEnv("QN_COMMON_DOCUMENTS");
    return !env.isEmpty() ? env : homeFallback("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

QString configDir()
{
    const QString env = fromEnv("QN_CONFIG_DIR");
    if (!env.isEmpty())
        return env;
    return homeFallback("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/qn");
}

QString tempPath()
{
    QString path = fromEnv("QN_TEMP");
    if (path.isEmpty()) {
        const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
        path = xdg.isEmpty() ? perUserTmp() + QStringLiteral("/temp") : QDir::cleanPath(xdg) + QStringLiteral("/qn-temp");
    }
    return ensurePrivateFolder(path) ? path : QString();
}

QString runtimeDir()
{
    const TRuntimeFolder folder = runtimeFolder();
    return privateFolderProblem(folder.path, folder.native).isEmpty() ? folder.path : QString();
}

QString runtimeDirProblem()
{
    const TRuntimeFolder folder = runtimeFolder();
    return privateFolderProblem(folder.path, folder.native);
}

QString runtimePath(const QString& name)
{
    return runtimePathIn(runtimeDir(), name);
}

QString runtimePathIn(const QString& runtimeFolder, const QString& name)
{
    if (runtimeFolder.isEmpty() || name.isEmpty() || name.contains(u'/') || name == u"." || name == u"..")
        return {};
    return runtimeFolder + u'/' + name;
}

QString registryValue(const QString& key)
{
    const QString path = qEnvironmentVariable("QN_REGISTRY");
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

} // namespace qn::SystemFolders
