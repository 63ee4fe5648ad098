#pragma once

#include <QString>

namespace qn {

// Turns protocol paths (Windows form: "\" separators, maybe a trailing "\") into native paths
// below one root folder when the file system is touched. A path that would leave the root is
// refused: ".." parts, drive letters, absolute paths outside the root, and symbolic links on
// the way whose target lies outside.
class TPathTranslator {
public:
    explicit TPathTranslator(const QString& root);
    // A root whose canonical form the caller took just before (toNative's report on it): each
    // toNative checks against that form instead of taking it again. An empty one is taken.
    TPathTranslator(const QString& root, const QString& canonicalRoot);

    QString root() const { return m_root; }

    // The native path (a trailing separator kept), or an empty text when refused. An absolute
    // Linux path counts as "having a drive" and is taken as it is when it lies inside the
    // root; a relative one is taken below the root. canonical, when given, gets the canonical
    // form of the whole path when it exists, else an empty text.
    QString toNative(const QString& protocolPath, QString* canonical = nullptr) const;

    // "X:..." or an absolute Linux path.
    static bool HasDrive(const QString& path);
    // True when the clean absolute path is the root or lies below it.
    static bool IsInside(const QString& path, const QString& root);

private:
    QString m_root; // clean, absolute, without trailing separator
    QString m_canonicalRoot; // empty: taken by each toNative
};

} // namespace qn
