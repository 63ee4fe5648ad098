#include "foundation/files/pathtranslator.h"

#include "platform/system/canonicalpath.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace qn {

namespace {

enum class TEntry { None, Link, Other };

TEntry EntryAt(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return TEntry::None;
    return S_ISLNK(st.st_mode) ? TEntry::Link : TEntry::Other;
}

// The canonical form of the longest part of the path that exists, followed by the rest.
// Links in the existing part are resolved; the rest does not exist, so it holds none. The
// root's canonical form, just taken by the caller, is not taken a second time.
// whole tells whether that part is the whole path.
QString resolveExisting(const QString& path, const QString& root, const QString& canonicalRoot, bool& whole)
{
    QString head = path;
    QString tail;
    int looksAgain = 3;
    while (!head.isEmpty() && head != u"/") {
        const QString canonical = head == root && !canonicalRoot.isEmpty() ? canonicalRoot : CanonicalPath(head);
        if (!canonical.isEmpty()) {
            whole = tail.isEmpty();
            return canonical + tail;
        }
        switch (EntryAt(head)) {
        case TEntry::Link:
            return {}; // a dangling link or a loop: its target is unknown
        case TEntry::Other:
            // Made by another writer since it was looked for (two calls filed into one new day
            // folder): look again rather than refuse it.
            if (looksAgain-- > 0)
                continue;
            return {};
        case TEntry::None:
            break;
        }
        const qsizetype slash = head.lastIndexOf(u'/');
        tail.prepend(head.mid(slash));
        head.truncate(slash);
    }
    return (head.isEmpty() ? QString() : head) + tail;
}

} // namespace

TPathTranslator::TPathTranslator(const QString& root)
    : m_root(QDir::cleanPath(QDir(root).absolutePath()))
{
}

TPathTranslator::TPathTranslator(const QString& root, const QString& canonicalRoot)
    : TPathTranslator(root)
{
    m_canonicalRoot = canonicalRoot;
}

bool TPathTranslator::IsInside(const QString& path, const QString& root)
{
    if (root == u"/")
        return path.startsWith(u'/');
    return path == root || path.startsWith(root + u'/');
}

bool TPathTranslator::HasDrive(const QString& path)
{
    return path.startsWith(u'/') || (path.size() >= 2 && path.at(1) == u':' && path.at(0).isLetter());
}

QString TPathTranslator::toNative(const QString& protocolPath, QString* canonical) const
{
    if (canonical)
        canonical->clear();
    if (m_root.isEmpty() || protocolPath.contains(QChar(0)))
        return {};
    QString path = protocolPath;
    path.replace(u'\\', u'/');
    if (HasDrive(path) && !path.startsWith(u'/'))
        return {}; // drive letters name nothing here
    const QStringList parts = path.split(u'/');
    if (parts.contains(QStringLiteral("..")))
        return {};
    const bool trailing = path.endsWith(u'/') && path.size() > 1;
    const QString joined = QDir::cleanPath(path.startsWith(u'/') ? path : m_root + u'/' + path);
    if (!IsInside(joined, m_root))
        return {};
    const QString canonicalRoot = m_canonicalRoot.isEmpty() ? CanonicalPath(m_root) : m_canonicalRoot;
    bool whole = false;
    const QString resolved = resolveExisting(joined, m_root, canonicalRoot, whole);
    if (resolved.isEmpty() || !IsInside(resolved, canonicalRoot.isEmpty() ? m_root : canonicalRoot))
        return {};
    if (canonical && whole)
        *canonical = resolved;
    return trailing && joined != u"/" ? joined + u'/' : joined;
}

} // namespace qn
